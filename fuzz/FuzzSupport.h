// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers shared by the fuzz targets: a scratch folder made once per
// process (the readers under test take paths) and a check that stops the run
// with a message libFuzzer reports as a crash.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

/** Prints the message and aborts, so libFuzzer saves the input as a crash. */
[[noreturn]] inline void Fail(const char* file, int line, const char* condition, const QString& detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, qUtf8Printable(detail));
    std::fflush(stderr);
    std::abort();
}

/** A path in the process's scratch folder; the folder lives until the process ends. */
inline QString ScratchPath(const QString& name)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qelta-fuzz-XXXXXX"));
    if (!dir.isValid())
        Fail(__FILE__, __LINE__, "scratch folder", dir.errorString());
    return dir.filePath(name);
}

/** Replaces the file's content; a failure here is the harness's, not the code's under test. */
inline void WriteBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        Fail(__FILE__, __LINE__, "write scratch file", file.errorString());
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(__FILE__, __LINE__, "read scratch file", file.errorString());
    return file.readAll();
}

/** Printable form of raw bytes for failure messages. */
inline QString Show(const QByteArray& data) { return QString::fromLatin1(data.toPercentEncoding(" =[];#")); }

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::Fail(__FILE__, __LINE__, #condition, (detail));                                                    \
    } while (false)
