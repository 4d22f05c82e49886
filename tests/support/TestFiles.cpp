// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestFiles.h"

#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(data), data.size());
}

#ifdef Q_OS_UNIX
bool MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

struct TFileSizeLimit::Saved {
    rlimit limit {};
    void (*handler)(int) = nullptr;
};

TFileSizeLimit::TFileSizeLimit(qint64 bytes)
    : m_saved(new Saved)
{
    getrlimit(RLIMIT_FSIZE, &m_saved->limit);
    rlimit limited = m_saved->limit;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    m_saved->handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
}

TFileSizeLimit::~TFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_saved->limit);
    std::signal(SIGXFSZ, m_saved->handler);
    delete m_saved;
}

bool TFileSizeLimit::available() { return true; }
#else
bool MakeFifo(const QString&) { return false; }

struct TFileSizeLimit::Saved { };
TFileSizeLimit::TFileSizeLimit(qint64) { }
TFileSizeLimit::~TFileSizeLimit() { }
bool TFileSizeLimit::available() { return false; }
#endif
