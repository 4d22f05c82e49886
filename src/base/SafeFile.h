// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/** How reading a file from outside the program went. */
enum class TFileReadStatus {
    Ok, // data holds the start of the file
    Missing, // nothing at the path, or it went away before it could be opened
    NotRegular, // a folder, pipe, device node or socket, also behind a symbolic link
    Failed, // a regular file that could not be opened or read; error holds the system's reason
};

/** What ReadRegularFile found. */
struct TFileRead {
    TFileReadStatus status = TFileReadStatus::Missing;
    QByteArray data; // at most the number of bytes asked for
    bool complete = false; // data is the whole file
    QString error; // the system's reason for Missing and Failed
};

/**
 * Reads at most maxBytes from the start of a file that comes from outside the
 * program (a part description, a fuse settings file, a read-back file, the
 * settings file). Only a regular file is read: a pipe would block the window
 * for good in open() or read(), a device such as /dev/zero never ends, and a
 * folder has no content. Such paths are refused without reading, at once,
 * whether named directly or through a symbolic link (a link to a regular file
 * is read as that file).
 *
 * Every reader of outside files goes through here, so the rule lives in one
 * place; the platform calls that make it race-free are in SafeFile.cpp.
 */
TFileRead ReadRegularFile(const QString& path, qint64 maxBytes);
