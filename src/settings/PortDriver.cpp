// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PortDriver.h"

QString DriverOkMark() { return QStringLiteral("ok."); }

bool LinesContain(const QStringList& lines, const QString& text)
{
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->contains(text))
            return true;
    }
    return false;
}

bool DriverSaysOk(const QStringList& lines) { return LinesContain(lines, DriverOkMark()); }
