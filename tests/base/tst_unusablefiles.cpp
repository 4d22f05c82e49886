// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SafeFile.h"
#include "support/TestFiles.h"

#include "base/Error.h"
#include "fuses/ElfImage.h"
#include "fuses/FuseFile.h"
#include "fuses/PartDescription.h"
#include "operations/FuseReadback.h"
#include "settings/IniFile.h"

#include <QtTest>

#include <chrono>
#include <functional>
#include <future>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// What a file from outside can be instead of a file the program can use.
enum TKind { Fifo, FifoLink, DeviceNode, DeviceLink, Directory, Vanished, DanglingLink, DeepNesting, DeepUnderCap };

// The readers of outside files, each giving its own result for a file it cannot use.
enum TReader { PartDescription, FuseSettings, Readback, NamedReadback, Settings, ElfFlash };

QString Outcome(TReader reader, const QString& path)
{
    try {
        switch (reader) {
        case PartDescription:
            return ReadPartDescription(path) ? QStringLiteral("read") : QStringLiteral("unusable");
        case FuseSettings:
            ReadFuseFileElements(path);
            return QStringLiteral("read");
        case Readback: {
            const std::optional<int> value = ReadbackFileValue(path);
            return value ? QString::number(*value) : QStringLiteral("none");
        }
        case NamedReadback: {
            int bytes = 0;
            const std::optional<std::uint32_t> value = ReadbackFileBytes(path, bytes);
            return value ? QString::number(*value) : QStringLiteral("none");
        }
        case Settings: {
            const TIniFile ini(path);
            return ini.readString(QStringLiteral("System"), QStringLiteral("flash"), QStringLiteral("defaults"));
        }
        case ElfFlash:
            TElfImage::ReadFile(path);
            return QStringLiteral("read");
        }
    } catch (const QeltaError&) {
        return QStringLiteral("error");
    }
    return QString();
}

// The nesting of the finding: 100,000 elements, 700 KB.
QByteArray Nested(int levels) { return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels); }

} // namespace

Q_DECLARE_METATYPE(TKind)
Q_DECLARE_METATYPE(TReader)

class TestUnusableFiles : public QObject {
    Q_OBJECT

private slots:
    void everyReaderRefusesAtOnce_data();
    void everyReaderRefusesAtOnce();
    void regularFiles_data();
    void regularFiles();
};

void TestUnusableFiles::everyReaderRefusesAtOnce_data()
{
    QTest::addColumn<TReader>("reader");
    QTest::addColumn<TKind>("kind");
    QTest::addColumn<QString>("outcome");

    const struct {
        TReader reader;
        const char* name;
        const char* notAFile; // pipes, devices, folders
        const char* missing; // nothing there (any more)
        const char* nested; // a file of nested elements
    } readers[] = {
        // A part description that can't be used leaves the boxes as they are.
        { PartDescription, "part description", "unusable", "unusable", "unusable" },
        // A fuse settings file that can't be used is an error box.
        { FuseSettings, "fuse settings file", "error", "error", "error" },
        // A read-back file that is not a file is reported and kept; a missing one is no value;
        // text that is no number is 255.
        { Readback, "read-back file", "error", "none", "255" },
        // The same for a named memory's, which may hold several bytes (the AVR Dx and Ex lock key).
        { NamedReadback, "named memory's read-back file", "error", "none", "255" },
        // The settings file: reported when it is not a file, defaults when missing or no INI.
        { Settings, "config.ini", "error", "defaults", "defaults" },
        // An ELF named as the FLASH image that can't be used is an error box.
        { ElfFlash, "ELF file", "error", "error", "error" },
    };
    const struct {
        TKind kind;
        const char* name;
    } kinds[] = {
        { Fifo, "FIFO" },
        { FifoLink, "symlink to a FIFO" },
        { DeviceNode, "device node" },
        { DeviceLink, "symlink to /dev/zero" },
        { Directory, "directory" },
        { Vanished, "vanished file" },
        { DanglingLink, "symlink to a vanished file" },
        { DeepNesting, "100,000 levels of nesting" },
        { DeepUnderCap, "30,000 levels of nesting, under the size limit" },
    };
    for (const auto& reader : readers) {
        for (const auto& kind : kinds) {
#ifdef Q_OS_WIN
            // QFile::link makes a shortcut (.lnk) on Windows, an ordinary file: no symbolic link to test.
            if (kind.kind == FifoLink || kind.kind == DeviceLink || kind.kind == DanglingLink)
                continue;
#endif
            const char* outcome = kind.kind == DeepNesting || kind.kind == DeepUnderCap ? reader.nested
                : kind.kind == Vanished || kind.kind == DanglingLink                    ? reader.missing
                                                                                        : reader.notAFile;
            QTest::addRow("%s, %s", reader.name, kind.name)
                << reader.reader << kind.kind << QString::fromLatin1(outcome);
        }
    }
}

void TestUnusableFiles::everyReaderRefusesAtOnce()
{
    QFETCH(TReader, reader);
    QFETCH(TKind, kind);
    QFETCH(QString, outcome);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    switch (kind) {
    case Fifo:
    case FifoLink:
        if (!MakeFifo(fifo))
            QSKIP("no named pipes here");
        QVERIFY(kind == Fifo ? QFile::rename(fifo, path) : QFile::link(fifo, path));
        break;
    case DeviceNode:
    case DeviceLink:
        if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
            QSKIP("no /dev/zero here");
        if (kind == DeviceLink)
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case Vanished:
        WriteAll(path, "[System]\nflash=x\n");
        QVERIFY(QFile::remove(path));
        break;
    case DanglingLink:
        WriteAll(fifo, "225\n");
        QVERIFY(QFile::link(fifo, path));
        QVERIFY(QFile::remove(fifo));
        break;
    case DeepNesting:
        WriteAll(path, Nested(100000));
        break;
    case DeepUnderCap:
        WriteAll(path, Nested(30000));
        QVERIFY(QFileInfo(path).size() < MaxXmlFileSize);
        break;
    }
    const QString target = kind == DeviceNode ? QStringLiteral("/dev/zero") : path;

    // The reader runs on a thread of its own so that one that blocks fails the test instead of
    // hanging it; the wait guards against a hang and is no speed figure.
    auto result = std::async(std::launch::async, [reader, target] { return Outcome(reader, target); });
    const bool done = result.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
#ifdef Q_OS_UNIX
    if (!done && (kind == Fifo || kind == FifoLink)) {
        // Set the blocked reader free: a writer that comes and goes ends its open() and read().
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
#endif
    if (!done)
        result.wait_for(std::chrono::seconds(20));
    QVERIFY2(done, "the reader did not come back within 100 ms");
    QCOMPARE(result.get(), outcome);
}

void TestUnusableFiles::regularFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<bool>("complete");

    QTest::newRow("empty") << QByteArray() << qint64(10) << false << QByteArray() << true;
    QTest::newRow("below the limit") << QByteArray("225\n") << qint64(10) << false << QByteArray("225\n") << true;
    QTest::newRow("at the limit") << QByteArray("0123456789") << qint64(10) << false << QByteArray("0123456789")
                                  << true;
    QTest::newRow("one byte over") << QByteArray("0123456789x") << qint64(10) << false << QByteArray("0123456789")
                                   << false;
#ifndef Q_OS_WIN // QFile::link makes a shortcut (.lnk) there, not a symbolic link
    QTest::newRow("symbolic link to a regular file")
        << QByteArray("[System]\n") << qint64(100) << true << QByteArray("[System]\n") << true;
#endif
    const QByteArray large(300 * 1024, 'x');
    QTest::newRow("large file, larger limit") << large << qint64(1024 * 1024) << false << large << true;
}

void TestUnusableFiles::regularFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, limit);
    QFETCH(bool, throughLink);
    QFETCH(QByteArray, read);
    QFETCH(bool, complete);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WriteAll(dir.filePath(QStringLiteral("file")), content);
    QString path = dir.filePath(QStringLiteral("file"));
    if (throughLink) {
        QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("link"))));
        path = dir.filePath(QStringLiteral("link"));
    }
    const TFileRead file = ReadRegularFile(path, limit);
    QCOMPARE(int(file.status), int(TFileReadStatus::Ok));
    QCOMPARE(file.data, read);
    QCOMPARE(file.complete, complete);
}

QTEST_GUILESS_MAIN(TestUnusableFiles)
#include "tst_unusablefiles.moc"
