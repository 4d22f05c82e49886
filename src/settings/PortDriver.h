// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/** What the port driver status script prints, somewhere in a line, when the driver is there. */
QString DriverOkMark();

/** Whether any of the lines contains the text, case-sensitive ("OK." is not "ok."). */
bool LinesContain(const QStringList& lines, const QString& text);

/** Whether the status script's output lines say the port driver is installed. */
bool DriverSaysOk(const QStringList& lines);
