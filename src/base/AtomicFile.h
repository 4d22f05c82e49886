// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/**
 * Replaces a file's content as a whole: the data goes into a temporary file
 * beside it, which is renamed over the old file only once everything was
 * written. A full disk or a folder that can't be written leaves the previous
 * file as it was. Returns an empty string on success, else the reason.
 */
QString WriteFileAtomically(const QString& path, const QByteArray& data);
