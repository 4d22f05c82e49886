// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/** The file's bytes, or "<unreadable>" when it cannot be opened. */
QByteArray ReadAll(const QString& path);

/** Writes the bytes as the file's whole content; fails the test when it can't. */
void WriteAll(const QString& path, const QByteArray& data);

/** Makes a named pipe (FIFO) at the path; false where the system has none (Windows). */
bool MakeFifo(const QString& path);

/**
 * While it lives, writes beyond the given size fail as they would on a full
 * disk (even for root); the size-limit signal is ignored so that the write
 * reports the error. Unix only: available() is false elsewhere.
 */
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(qint64 bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    static bool available();

private:
    struct Saved;
    Saved* m_saved = nullptr;
};
