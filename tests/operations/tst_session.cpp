// SPDX-License-Identifier: GPL-3.0-or-later
// The session's run policy without a window: what it asks and when, what runs teach it, the
// port list and the first start's adapter. The questions are answered by a fake that records them.
#include "operations/Session.h"

#include "base/Adapters.h"
#include "base/AppPaths.h"
#include "base/Devices.h"
#include "base/Error.h"
#include "base/ProgrammingClock.h"
#include "fuses/DeviceFacts.h"
#include "fuses/ElfImage.h"
#include "operations/AvrdudeParts.h"
#include "operations/AvrdudeProgrammers.h"
#include "operations/AvrdudeVersion.h"
#include "operations/ChipImage.h"
#include "operations/ChipOperation.h"
#include "operations/ElfHexFiles.h"
#include "operations/IntelHex.h"
#include "operations/SetupModel.h"
#include "support/AppFolder.h"
#include "support/AvrGcc.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQueue>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(TSessionQuestions::TQuestion)

namespace {

// Records every question and answers with the next queued answer (no when none is queued).
class TFakeQuestions : public TSessionQuestions {
public:
    bool ask(TQuestion question, const QString& text) override
    {
        asked.append(question);
        texts.append(text);
        return !answers.isEmpty() && answers.dequeue();
    }

    QList<TQuestion> asked;
    QStringList texts;
    QQueue<bool> answers;
};

} // namespace

class TestSession : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TAppFolder> m_folder;
    TFakeQuestions m_questions;
    std::unique_ptr<TSession> m_session;

    // The fake avrdude runs this script instead of its transcript (empty: the transcript).
    void script(const QByteArray& commands)
    {
        if (commands.isEmpty()) {
            qunsetenv("FAKE_AVRDUDE_SCRIPT");
            return;
        }
        m_folder->write(QStringLiteral("script.txt"), commands);
        qputenv("FAKE_AVRDUDE_SCRIPT", m_folder->path(QStringLiteral("script.txt")).toLocal8Bit());
    }

    // Runs an operation to its end; false when it did not start (the user said no).
    bool run(TOperationKind kind)
    {
        QSignalSpy ended(&m_session->operation(), &TChipOperation::finished);
        if (!m_session->start(kind))
            return false;
        return ended.wait(20000);
    }

    QStringList outputOf(const std::function<void()>& action)
    {
        QStringList lines;
        const auto connection
            = connect(m_session.get(), &TSession::output, this, [&lines](const QString& line) { lines << line; });
        action();
        disconnect(connection);
        return lines;
    }

    static constexpr TPluggedSystem Linux { false, true };
    static constexpr TPluggedSystem Windows64 { true, false };

    // Devices as "vid:pid/access/driver,…": "1781:0c9f/nodriver", "16c0:05dc/open/WinUSB".
    void plug(const QString& devices, const TPluggedSystem& system)
    {
        QList<TUsbDevice> plugged;
        for (const QString& text : devices.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = text.split(QLatin1Char('/'));
            TUsbDevice device;
            device.vendorId = quint16(parts[0].section(QLatin1Char(':'), 0, 0).toUInt(nullptr, 16));
            device.productId = quint16(parts[0].section(QLatin1Char(':'), 1, 1).toUInt(nullptr, 16));
            const QString access = parts.value(1);
            device.access = access == QLatin1String("denied") ? TUsbAccess::Denied
                : access == QLatin1String("nodriver")         ? TUsbAccess::NoDriver
                                                              : TUsbAccess::Open;
            if (parts.size() > 2)
                device.drivers << parts[2];
            if (parts.size() > 3)
                device.serialPorts << parts[3];
            plugged << device;
        }
        m_session->setPluggedSource([plugged] { return plugged; }, system);
    }

private slots:
    void init()
    {
        for (const char* name : { "FAKE_AVRDUDE_SCRIPT", "FAKE_AVRDUDE_SIGNATURE", "FAKE_AVRDUDE_PROGRAMMERS",
                 "FAKE_AVRDUDE_FUSES", "FAKE_AVRDUDE_PARTS", "FAKE_AVRDUDE_PART_IDS", "FAKE_AVRDUDE_CONF" })
            qunsetenv(name);
        m_folder = std::make_unique<TAppFolder>();
        m_questions = TFakeQuestions();
        m_session = std::make_unique<TSession>(TAppPaths::ForProgramFolder(m_folder->appDir()), &m_questions);
        m_session->chooseAdapter(QStringLiteral("usbasp"));
        m_session->choosePart(QStringLiteral("m328p"));
    }

    void cleanup()
    {
        m_session.reset();
        m_folder.reset();
        SetAvrdudeParts({});
    }

    // A part only the installed avrdude knows (avrdude 8.2's AVR16DU28): it joins the device list
    // once avrdude has been asked, a fuse Read reads its fuse memories, and a Write asks first, No
    // starting nothing and Yes writing the one byte changed since the read.
    void partOnlyAvrdudeKnows()
    {
        qputenv("FAKE_AVRDUDE_PARTS", QByteArray(QELTA_TEST_DATA_DIR "/avrdude/8.2/part-listing.tsv"));
        QVERIFY(!FindDevice(QStringLiteral("16du28")));
        QSignalSpy known(m_session.get(), &TSession::avrdudePartsKnown);
        m_session->versionProbe().start();
        QVERIFY(known.wait(20000));
        const TDevice* du = FindDevice(QStringLiteral("16du28"));
        QVERIFY(du);
        QVERIFY(du->avrdudeOnly);
        QCOMPARE(du->chipInterface, TChipInterface::Updi);
        QVERIFY(!FindDevice(QStringLiteral("m328p"))->avrdudeOnly);

        m_session->chooseAdapter(QStringLiteral("serialupdi"));
        QVERIFY(m_session->choosePart(QStringLiteral("16du28")));
        TSetupModel& model = m_session->model();
        QStringList bytes;
        for (int index = 0; index < model.fuseByteCount(); ++index)
            bytes << model.fuseByteState(index).name + QLatin1Char('=') + model.fuseByteState(index).memory;
        // The two-byte fusea and the four-byte lock key are not single bytes: left out.
        QCOMPARE(bytes.join(QLatin1Char(' ')),
            QStringLiteral("WDTCFG=fuse0 BODCFG=fuse1 OSCCFG=fuse2 SYSCFG0=fuse5 SYSCFG1=fuse6 CODESIZE=fuse7 "
                           "BOOTSIZE=fuse8"));

        // Before a read there is nothing to write: a stand-in byte is never written.
        const QStringList said = outputOf([this] { QVERIFY(!m_session->start(TOperationKind::opFuseWrite)); });
        QVERIFY(m_questions.asked.isEmpty());
        QCOMPARE(said.size(), 1);
        QVERIFY(!m_session->operation().isRunning());

        qputenv("FAKE_AVRDUDE_FUSES", "fuse0=0,fuse1=0,fuse2=0,fuse5=200,fuse6=0,fuse7=0,fuse8=0");
        QVERIFY(run(TOperationKind::opFuseRead));
        const QString read = m_session->operation().commandLine().display;
        for (const char* memory : { "fuse0", "fuse1", "fuse2", "fuse5", "fuse6", "fuse7", "fuse8" })
            QVERIFY2(read.contains(QStringLiteral("-U %1:r:").arg(QLatin1String(memory))), qPrintable(read));
        m_session->finishRun();
        const int syscfg0 = model.namedIndex(QStringLiteral("SYSCFG0"));
        QCOMPARE(model.fuseByte(syscfg0), 200);

        model.setFuseByte(syscfg0, 201);
        QVERIFY(!run(TOperationKind::opFuseWrite)); // the user says no
        QCOMPARE(m_questions.asked, QList { TSessionQuestions::sqFuseWrite });
        QVERIFY2(m_questions.texts.first().contains(QLatin1String("AVR16DU28"))
                && m_questions.texts.first().contains(QLatin1String("0xC8"))
                && m_questions.texts.first().contains(QLatin1String("0xC9")),
            qPrintable(m_questions.texts.first()));
        QVERIFY(!m_session->operation().isRunning());

        m_questions.answers.enqueue(true);
        QVERIFY(run(TOperationKind::opFuseWrite));
        const QString written = m_session->operation().commandLine().display;
        QVERIFY2(written.contains(QLatin1String("-U fuse5:w:0xC9:m")), qPrintable(written));
        QVERIFY2(!written.contains(QLatin1String("fuse0:w")), qPrintable(written));

        // The next start knows the part before avrdude is asked again.
        SetAvrdudeParts({});
        QVERIFY(!FindDevice(QStringLiteral("16du28")));
        TSession next(TAppPaths::ForProgramFolder(m_folder->appDir()), &m_questions);
        QVERIFY(FindDevice(QStringLiteral("16du28")));
    }

    // Every part the installed avrdude lists, but the AVR32 ones, can be chosen, and its fuse Read
    // reads every fuse and lock memory of one byte that avrdude's table gives it (by its name or
    // its alias).
    void everyInstalledPartReadsItsFuseMemories()
    {
        const QString avrdude = QStandardPaths::findExecutable(QStringLiteral("avrdude"));
        if (avrdude.isEmpty())
            QSKIP("no avrdude installed");
        const std::optional<std::vector<TAvrdudePart>> parts = AskAvrdudeParts(avrdude);
        QVERIFY(parts);
        SetAvrdudeParts(*parts);
        int chosen = 0;
        for (const TAvrdudePart& part : *parts) {
            if (!part.chipInterface)
                continue;
            QVERIFY2(m_session->choosePart(part.id), qPrintable(part.id));
            const TCommandOptions options = m_session->runOptions(TOperationKind::opFuseRead);
            const QStringList arguments = BuildCommandLine(options, TOperationKind::opFuseRead).arguments;
            const TDeviceFacts* facts = DeviceFactsForCode(part.id);
            for (const TAvrdudeMemory& memory : part.fuses) {
                const auto reads = [&](const QString& name) {
                    return !name.isEmpty() && std::any_of(arguments.begin(), arguments.end(), [&](const QString& argument) {
                        return argument.startsWith(name + QLatin1String(":r:"));
                    });
                };
                // "lockbits" and "lock" are the same byte where avrdude has both.
                if (memory.size != 1 || (memory.name == QLatin1String("lockbits") && reads(QStringLiteral("lock"))))
                    continue;
                // avrdude gives a whole family the same fuse memories; a chip the program knows from
                // Microchip's data may lack one: tinyAVR 0 has no TCD0CFG (fuse4).
                const bool lacked = !facts->avrdudeOnly && memory.name.startsWith(QLatin1String("fuse"))
                    && memory.name.size() == 5
                    && std::none_of(facts->namedFuses.begin(), facts->namedFuses.end(), [&](const TNamedFuseByte& byte) {
                           return byte.name != QLatin1String("LOCK")
                               && byte.offset == QString(memory.name.back()).toInt(nullptr, 16);
                       });
                QVERIFY2(reads(memory.name) || reads(memory.alias) || lacked,
                    qPrintable(part.id + QLatin1Char(' ') + memory.name + QLatin1String(": ") + arguments.join(' ')));
            }
            ++chosen;
        }
        QVERIFY(chosen >= 314 - 2); // avrdude 7.1: 314 parts, two of them AVR32
    }

    // A lock key a passed write put into the chip is the chip's: writing the same key again is
    // neither asked about nor passed to avrdude.
    void writtenLockKeyIsTheChips()
    {
        m_session->chooseAdapter(QStringLiteral("serialupdi"));
        QVERIFY(m_session->choosePart(QStringLiteral("avr128da28")));
        TSetupModel& model = m_session->model();
        const int lock = model.namedIndex(QStringLiteral("LOCK"));
        QVERIFY(lock >= 0);
        model.setNamedValue(lock, 0xA33A3AA3);
        m_questions.answers.enqueue(true);
        QVERIFY(run(TOperationKind::opFuseWrite));
        QCOMPARE(m_questions.asked, QList { TSessionQuestions::sqFuseWrite });
        QVERIFY2(m_session->operation().commandLine().display.contains(QLatin1String("lock:w:")),
            qPrintable(m_session->operation().commandLine().display));
        m_session->finishRun();

        QVERIFY(run(TOperationKind::opFuseWrite));
        QCOMPARE(m_questions.asked.size(), 1);
        QVERIFY2(!m_session->operation().commandLine().display.contains(QLatin1String("lock:w:")),
            qPrintable(m_session->operation().commandLine().display));
    }

    // An avrdude before 7.1 lists its parts and names its configuration file, which holds them.
    void partsOfAnOlderAvrdude()
    {
        m_folder->write(QStringLiteral("avrdude.conf"),
            "part\n  id = \"t15\";\n  desc = \"ATtiny15\";\n"
            "  signature = 0x1e 0x90 0x06;\n  memory \"fuse\"\n    size = 1;\n  ;\n;\n"
            "part\n  id = \"t12\";\n  desc = \"ATtiny12\";\n;\n");
        qputenv("FAKE_AVRDUDE_CONF", m_folder->path(QStringLiteral("avrdude.conf")).toLocal8Bit());
        qputenv("FAKE_AVRDUDE_PART_IDS", "m328p,t15"); // t12 is in the file but not listed
        QSignalSpy known(m_session.get(), &TSession::avrdudePartsKnown);
        m_session->versionProbe().start();
        QVERIFY(known.wait(20000));
        QVERIFY(FindDevice(QStringLiteral("t15")));
        QCOMPARE(FindDevice(QStringLiteral("t15"))->chipInterface, TChipInterface::Isp);
        QVERIFY(!FindDevice(QStringLiteral("t12")));
    }

    // "No chip" is resolved once, when the options are made: the command line never sees an empty part.
    void noChipResolvedInTheOptions()
    {
        m_session->model().setPart(QString());
        m_session->model().setAdapter(QString());
        const TCommandOptions options = m_session->commandOptions();
        QCOMPARE(options.part, QStringLiteral("m168"));
        QCOMPARE(options.programmer, QStringLiteral("usbasp"));
        QCOMPARE(options.appDir, m_folder->appDir());
    }

    void writeQuestion_data()
    {
        QTest::addColumn<TOperationKind>("kind");
        QTest::addColumn<bool>("rstdisbl"); // the high byte's RSTDISBL programmed
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("started");

        QTest::newRow("factory bytes: nothing to ask") << TOperationKind::opFuseWrite << false << false << false << true;
        QTest::newRow("RSTDISBL, the user says no") << TOperationKind::opFuseWrite << true << false << true << false;
        QTest::newRow("RSTDISBL, the user says yes") << TOperationKind::opFuseWrite << true << true << true << true;
        QTest::newRow("Program writes the fuses too") << TOperationKind::opProgram << true << false << true << false;
        QTest::newRow("a read writes nothing") << TOperationKind::opFuseRead << true << false << false << true;
    }

    void writeQuestion()
    {
        QFETCH(TOperationKind, kind);
        QFETCH(bool, rstdisbl);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, started);
        m_folder->write(QStringLiteral("flash.hex"), ":00000001FF\n");
        m_session->model().setFlashFile(m_folder->path(QStringLiteral("flash.hex")));
        if (rstdisbl)
            m_session->model().setBitProgrammed(fgHigh, 7, true);
        m_questions.answers.enqueue(answer);
        QCOMPARE(run(kind), started);
        QCOMPARE(m_questions.asked.contains(TSessionQuestions::sqFuseWrite), asked);
        if (asked)
            QVERIFY2(m_questions.texts.first().contains(QLatin1String("RSTDISBL")), qPrintable(m_questions.texts.first()));
        QVERIFY(!m_session->operation().isRunning());
    }

    // A fuse settings file is checked whole before the model takes any of it: a value that is no
    // byte at the end leaves the low byte of the file's start as it was.
    void loadFuseFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("low"); // the low byte after the load

        QTest::newRow("the saved form") << QByteArray("<fuse><lowbyte>226</lowbyte><lockbyte>63</lockbyte></fuse>\r\n")
                                        << 226;
        QTest::newRow("a value that is no byte")
            << QByteArray("<fuse><lowbyte>226</lowbyte><lockbyte>300</lockbyte></fuse>\r\n") << -1;
        QTest::newRow("not a fuse settings file") << QByteArray("lowbyte=226\r\n") << -1;
    }

    void loadFuseFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, low);
        const int before = m_session->model().fuseByte(fgLow);
        QVERIFY(before != 226);
        m_folder->write(QStringLiteral("chip.fuse"), contents);
        const QString path = m_folder->path(QStringLiteral("chip.fuse"));
        if (low < 0) {
            QVERIFY_THROWS_EXCEPTION(QeltaError, m_session->loadFuseFile(path));
            QCOMPARE(m_session->model().fuseByte(fgLow), before);
        } else {
            m_session->loadFuseFile(path);
            QCOMPARE(m_session->model().fuseByte(fgLow), low);
        }
    }

    // The file the editor named at the last close is loaded at start only while it is still
    // there and is no ELF (an ELF's bytes come with the FLASH file).
    void remembersFuseFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents"); // empty: no such file
        QTest::addColumn<bool>("loaded");

        QTest::newRow("none named") << QString() << QByteArray() << false;
        QTest::newRow("deleted since") << QStringLiteral("gone.fuse") << QByteArray() << false;
        QTest::newRow("an ELF") << QStringLiteral("blink.elf") << QByteArray("\x7f" "ELF\x01\x01\x01", 7) << false;
        QTest::newRow("a fuse settings file") << QStringLiteral("chip.fuse")
                                              << QByteArray("<fuse><lowbyte>226</lowbyte></fuse>\r\n") << true;
    }

    void remembersFuseFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(bool, loaded);
        if (!contents.isEmpty())
            m_folder->write(name, contents);
        const QString path = name.isEmpty() ? QString() : m_folder->path(name);
        QCOMPARE(TSession::LoadsRememberedFuseFile(path), loaded);
    }

    // An ELF named as the FLASH file is taken whole; Program takes it again when it was rebuilt
    // since, so that the question is asked about the bytes it now holds, and checks it against
    // the chip chosen then.
    void programTakesTheElfAsItIsNow()
    {
        if (!TAvrGcc::available())
            QSKIP("needs avr-gcc (gcc-avr)");
        const QByteArray source = ReadAll(QStringLiteral(QELTA_TEST_DATA_DIR "/elf/atmega328p.c"));
        TAvrGcc gcc;
        const QString elf = gcc.build(m_folder->appDir(), QStringLiteral("fw"), QStringLiteral("atmega328p"), source);
        QVERIFY2(!elf.isEmpty(), qPrintable(gcc.error()));
        QSignalSpy taken(m_session.get(), &TSession::flashElfTaken);
        TSetupModel& model = m_session->model();
        model.setOption(TRunOption::Fuse, true);
        model.setFlashFile(elf);
        m_session->takeFlashFile();
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken[0], (QVariantList { elf, true }));
        QCOMPARE(model.fuseByte(fgHigh), 0xD9);
        m_session->takeFlashFile(); // named again: nothing new
        QCOMPARE(taken.size(), 1);

        // Rebuilt with RSTDISBL programmed: Program takes it first and asks; no starts nothing.
        QVERIFY(!gcc.build(m_folder->appDir(), QStringLiteral("fw"), QStringLiteral("atmega328p"), source,
                       { QStringLiteral("-DHIGH_FUSE=0x59") })
                     .isEmpty());
        QFile file(elf);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(!run(TOperationKind::opProgram));
        QCOMPARE(taken.size(), 2);
        QCOMPARE(model.fuseByte(fgHigh), 0x59);
        QCOMPARE(m_questions.asked, QList { TSessionQuestions::sqFuseWrite });
        QVERIFY2(m_questions.texts.first().contains(QLatin1String("RSTDISBL")), qPrintable(m_questions.texts.first()));

        // Yes: the run passes the rebuilt ELF's flash as an Intel HEX file of its own, there while
        // avrdude runs and gone once it ended.
        m_questions.answers.enqueue(true);
        QSignalSpy ended(&m_session->operation(), &TChipOperation::finished);
        QVERIFY(m_session->start(TOperationKind::opProgram));
        const QString flashHex
            = DataFilePath(m_session->runOptions(TOperationKind::opProgram), QLatin1String(ElfFlashFileName));
        QVERIFY(m_session->operation().commandLine().arguments.contains(
            QStringLiteral("flash:w:") + QDir::toNativeSeparators(flashHex) + QStringLiteral(":i")));
        QCOMPARE(TIntelHex::ReadFile(flashHex).read(0, int(TElfImage::ReadFile(elf).flash.size())),
            TElfImage::ReadFile(elf).flash);
        QVERIFY(ended.wait(20000));
        QVERIFY(!QFile::exists(flashHex));
        QCOMPARE(m_questions.asked.size(), 2);

        // Another chip chosen since: Program refuses the ELF, naming it, and starts nothing.
        m_session->choosePart(QStringLiteral("m88"));
        try {
            m_session->start(TOperationKind::opProgram);
            QFAIL("an ELF for another chip was programmed");
        } catch (const QeltaError& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(elf)), qPrintable(error.message()));
        }
        QVERIFY(!m_session->operation().isRunning());
        QCOMPARE(m_questions.asked.size(), 2);
    }

    // A whole-chip run over memory files: a read clears the files an earlier run left before
    // avrdude starts, and a write asks about the fuse bytes it carries, No starting nothing.
    void memoryFilesRun()
    {
        const QString folder = DataFilePath(m_session->commandOptions(), QString());
        QVERIFY(QDir().mkpath(folder));
        const std::vector<TMemoryFile> files { { QStringLiteral("flash"), folder + QStringLiteral("chip-flash.hex") },
            { QStringLiteral("lfuse"), folder + QStringLiteral("chip-lfuse.hex") } };
        for (const TMemoryFile& file : files)
            m_folder->write(QDir(m_folder->appDir()).relativeFilePath(file.file), ":0100000062D9\n:00000001FF\n");
        QSignalSpy ended(&m_session->operation(), &TChipOperation::finished);
        QVERIFY(m_session->startMemoryFiles(files, false));
        QVERIFY(!QFile::exists(files[1].file)); // the fake avrdude reads no fuse into a HEX file
        QVERIFY(ended.wait(20000));
        const TChipVerdict& verdict = m_session->operation().verdict();
        QVERIFY(verdict.passed());
        QCOMPARE(verdict.kind, TOperationKind::opRead);
        QVERIFY(QFile::exists(files[0].file));
        QVERIFY2(m_session->operation().commandLine().display.contains(QStringLiteral("-U flash:r:")),
            qPrintable(m_session->operation().commandLine().display));
        m_session->finishRun();
        QVERIFY(m_questions.asked.isEmpty());

        // RSTDISBL in the image's high byte: asked, and No writes nothing.
        TFuseBytes bytes;
        bytes[fgHigh] = 0x59;
        QVERIFY(!m_session->startMemoryFiles(files, true, bytes));
        QCOMPARE(m_questions.asked, QList { TSessionQuestions::sqFuseWrite });
        QVERIFY2(m_questions.texts.first().contains(QLatin1String("RSTDISBL")), qPrintable(m_questions.texts.first()));
        QVERIFY(!m_session->operation().isRunning());
    }

    // A whole-chip run is for a chip the program has the memories of: it is refused before a file
    // is asked for.
    void chipImageNeedsTheChipsFacts_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("message");
        QTest::newRow("no chip") << QString() << QStringLiteral("请先选择芯片");
        QTest::newRow("unknown chip") << QStringLiteral("x9000") << QStringLiteral("x9000");
    }
    void chipImageNeedsTheChipsFacts()
    {
        QFETCH(QString, part);
        QFETCH(QString, message);
        m_session->model().setPart(part);
        for (const bool write : { false, true }) {
            try {
                m_session->startChipImage(m_folder->path(QStringLiteral("board.hex")), write);
                QFAIL("started");
            } catch (const QeltaError& error) {
                QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            }
        }
        QVERIFY(!m_session->operation().isRunning());
        QVERIFY(m_questions.asked.isEmpty());
    }

    // A write from an image reads the file whole first: another chip's image is refused naming the
    // file, before anything is asked; the image's own risky high byte is asked about, and No
    // starts nothing.
    void chipImageWriteChecksTheImage()
    {
        const QString other = m_folder->path(QStringLiteral("m88.hex"));
        m_folder->write(QStringLiteral("m88.hex"), ":02000004008476\n:030000001E930A42\n:00000001FF\n");
        try {
            m_session->startChipImage(other, true);
            QFAIL("started");
        } catch (const QeltaError& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(other)), qPrintable(error.message()));
        }
        QVERIFY(m_questions.asked.isEmpty());

        // hfuse 0x59 (RSTDISBL programmed) at 0x820001, and the ATmega328P's signature.
        const QString risky = m_folder->path(QStringLiteral("risky.hex"));
        m_folder->write(QStringLiteral("risky.hex"),
            ":02000004008278\n:0100010059A5\n:02000004008476\n:030000001E950F3B\n:00000001FF\n");
        QVERIFY(!m_session->startChipImage(risky, true));
        QCOMPARE(m_questions.asked, QList { TSessionQuestions::sqFuseWrite });
        QVERIFY2(m_questions.texts.first().contains(QLatin1String("RSTDISBL")), qPrintable(m_questions.texts.first()));
        QVERIFY(!m_session->operation().isRunning());
    }

    // The end of a whole-chip read: a passed one is saved into its image file and said in the
    // console; a failed one leaves the file as it was, and its retry at a slower clock is the
    // whole-chip read again.
    void chipImageReadEnd()
    {
        const QString image = m_folder->path(QStringLiteral("board.hex"));
        const QString folder = DataFilePath(m_session->commandOptions(), QString());
        // What avrdude leaves of the memories the fake does not serve as Intel HEX.
        const auto leave = [&folder] {
            for (const auto& [memory, text] : { std::pair { "signature", ":030000001E950F3B\n:00000001FF\n" },
                     std::pair { "lfuse", ":01000000629D\n:00000001FF\n" } }) {
                QFile file(folder + ChipImageMemoryFile(QLatin1String(memory)));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) > 0);
            }
        };
        QSignalSpy ended(&m_session->operation(), &TChipOperation::finished);
        QVERIFY(m_session->startChipImage(image, false));
        QVERIFY(ended.wait(20000));
        QVERIFY(m_session->operation().verdict().passed());
        leave();
        const QStringList lines = outputOf([this] { QCOMPARE(m_session->finishRun(), std::nullopt); });
        QVERIFY2(lines.last().startsWith(QStringLiteral("整片芯片已保存到“") + QDir::toNativeSeparators(image)),
            qPrintable(lines.join('\n')));
        const TChipImage saved = TChipImage::ReadFile(image, *DeviceFactsForCode(QStringLiteral("m328p")));
        QCOMPARE(saved.memory(QStringLiteral("lfuse")), QByteArray("\x62"));
        QVERIFY(!saved.memory(QStringLiteral("flash")).isEmpty());

        // A failed read: the file keeps the image saved before, and the retry names it.
        const QByteArray before = ReadAll(image);
        script("err avrdude: initialization failed, rc=-1\\n\nexit 1\n");
        QVERIFY(m_session->startChipImage(image, false));
        QVERIFY(ended.wait(20000));
        leave();
        m_questions.answers.enqueue(true);
        const QStringList failed = outputOf([this, &image] {
            const std::optional<TRunAgain> again = m_session->finishRun();
            QVERIFY(again);
            QCOMPARE(again->kind, TOperationKind::opRead);
            QCOMPARE(again->chipImage, image);
        });
        QVERIFY2(!failed.join('\n').contains(QStringLiteral("整片芯片已保存到")), qPrintable(failed.join('\n')));
        QCOMPARE(ReadAll(image), before);
        QCOMPARE(m_questions.asked, QList { TSessionQuestions::sqSlowerClock });

        // A button's run after it is no whole-chip run: nothing is saved at its end.
        script({});
        QVERIFY(run(TOperationKind::opRead));
        QFile::remove(image);
        m_session->finishRun();
        QVERIFY(!QFile::exists(image));
    }

    // A run that finds the chip locked offers the erase, and the erase button then asks first,
    // for that chip only, until an erase of it passes.
    void lockedChipIsRemembered()
    {
        m_session->chooseAdapter(QStringLiteral("serialupdi"));
        m_session->choosePart(QStringLiteral("t1614"));
        script("err avrdude error: unable to enter NVM programming mode: device is locked\\n\nexit 1\n");
        QVERIFY(run(TOperationKind::opVerify));
        QCOMPARE(m_session->finishRun(), std::nullopt); // asked, and the answer was no
        QCOMPARE(m_questions.asked, QList { TSessionQuestions::sqUnlockByErase });
        QCOMPARE(m_session->lockedPart(), QStringLiteral("t1614"));

        QVERIFY(!m_session->confirmErase());
        QCOMPARE(m_questions.asked.last(), TSessionQuestions::sqEraseLocked);
        m_session->choosePart(QStringLiteral("t1616"));
        QVERIFY(m_session->confirmErase());
        QCOMPARE(m_questions.asked.size(), 2);

        m_session->choosePart(QStringLiteral("t1614"));
        script(QByteArray());
        m_questions.answers.enqueue(true);
        QVERIFY(m_session->confirmErase());
        QVERIFY(run(TOperationKind::opErase));
        m_session->finishRun();
        QCOMPARE(m_session->lockedPart(), QString());
    }

    // Yes to the offer after a locked chip erases at once: the question was just asked.
    void unlockOfferErasesAsItIs()
    {
        m_session->chooseAdapter(QStringLiteral("serialupdi"));
        m_session->choosePart(QStringLiteral("t1614"));
        script("err avrdude error: unable to enter NVM programming mode: device is locked\\n\nexit 1\n");
        QVERIFY(run(TOperationKind::opFuseRead));
        m_questions.answers.enqueue(true);
        const std::optional<TRunAgain> again = m_session->finishRun();
        QVERIFY(again);
        QCOMPARE(again->kind, TOperationKind::opErase);
        QVERIFY(!again->throughButton);
    }

    void slowerClockOffer_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes: the clock is slower and the run goes again") << true;
        QTest::newRow("no: nothing changes") << false;
    }

    void slowerClockOffer()
    {
        QFETCH(bool, answer);
        script("err avrdude: initialization failed, rc=-1\\n\nexit 1\n");
        QVERIFY(run(TOperationKind::opFuseRead));
        m_questions.answers.enqueue(answer);
        const std::optional<TRunAgain> again = m_session->finishRun();
        QCOMPARE(m_questions.asked, QList { TSessionQuestions::sqSlowerClock });
        QCOMPARE(again.has_value(), answer);
        QCOMPARE(m_session->model().bitClockUs(), answer ? *ProgrammingClock::NextSlower(0) : 0);
        if (again) {
            QCOMPARE(again->kind, TOperationKind::opFuseRead);
            QVERIFY(again->throughButton);
        }
    }

    // A signature read that finds another chip selects it, says so, and asks nothing.
    void signatureReadChoosesTheChip()
    {
        m_session->choosePart(QStringLiteral("m8"));
        qputenv("FAKE_AVRDUDE_SIGNATURE", "1e950f");
        QSignalSpy chosen(m_session.get(), &TSession::partChosen);
        QVERIFY(run(TOperationKind::opDetect));
        const QStringList lines = outputOf([this] { QCOMPARE(m_session->finishRun(), std::nullopt); });
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(m_session->model().part(), QStringLiteral("m328p"));
        QVERIFY(m_session->model().bytePresent(fgExt));
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(QLatin1String("ATmega328P")), qPrintable(lines.join('\n')));
        QVERIFY(m_questions.asked.isEmpty());
    }

    // The bytes a read brings back go to the model and into words; a stopped run applies nothing.
    void readBackFeedsModelAndGuard()
    {
        qputenv("FAKE_AVRDUDE_FUSES", "lfuse=98,hfuse=217,efuse=255,lock=255");
        QVERIFY(run(TOperationKind::opFuseRead));
        const QStringList lines = outputOf([this] { m_session->finishRun(); });
        QCOMPARE(m_session->model().fuseByte(fgLow), 0x62);
        QCOMPARE(m_session->model().fuseByte(fgHigh), 0xD9);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(m_session->fuseGuard().lastRead(QStringLiteral("m328p"))[fgLow], std::optional<std::uint8_t>(0x62));
    }

    void portList_data()
    {
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<QString>("remembered"); // the model's serial port before
        QTest::addColumn<QStringList>("present"); // the serial ports there are
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("taken"); // what the model takes: the port text, a serial adapter's port

        const QStringList none;
        const QStringList usb0 { QStringLiteral("/dev/ttyUSB0") };
        QTest::newRow("parallel: the three ports, the first chosen")
            << "pony-stk200" << "" << usb0 << QStringList { "LPT1", "LPT2", "LPT3" } << 0 << "LPT1";
        QTest::newRow("USB named by its serial number") << "usbasp" << "usb:A1B2" << none << QStringList { "USB" } << 0
                                                        << "usb:A1B2";
        QTest::newRow("serial: the port there") << "stk500v1" << "/dev/ttyUSB0" << usb0
                                                << QStringList { "/dev/ttyUSB0" } << 0 << "/dev/ttyUSB0";
        QTest::newRow("serial: none remembered, the first") << "stk500v1" << "" << usb0
                                                            << QStringList { "/dev/ttyUSB0" } << 0 << "/dev/ttyUSB0";
        QTest::newRow("serial: a port gone stays chosen") << "stk500v1" << "/dev/ttyACM3" << usb0
                                                          << QStringList { "/dev/ttyUSB0", "/dev/ttyACM3" } << 1
                                                          << "/dev/ttyACM3";
        QTest::newRow("serial: no port at all") << "stk500v1" << "" << none << QStringList() << -1 << "";
        QTest::newRow("an adapter only avrdude knows") << "dryrun" << "" << usb0
                                                       << QStringList { "", "usb", "/dev/ttyUSB0" } << 0 << "";
    }

    void portList()
    {
        QFETCH(QString, adapter);
        QFETCH(QString, remembered);
        QFETCH(QStringList, present);
        QFETCH(QStringList, items);
        QFETCH(int, current);
        QFETCH(QString, taken);
        m_session->setSerialPortSource([present] {
            QList<TSerialPort> ports;
            for (const QString& name : present)
                ports.append({ name, name, QString() });
            return ports;
        });
        m_session->chooseAdapter(adapter);
        m_session->model().setSerialPort(remembered);
        const TPortList list = m_session->fillPortList();
        QStringList ports;
        for (const TPortListItem& item : list.items)
            ports << (list.serial ? item.port : item.text);
        QCOMPARE(ports, items);
        QCOMPARE(list.current, current);
        QCOMPARE(list.serial, IsSerialAdapter(adapter) || !FindAdapter(adapter));
        QCOMPARE(list.serial ? m_session->model().serialPort() : m_session->model().portText(), taken);
    }

    void firstStartAdapter_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("userChose"); // the user picked the adapter before avrdude answered
        QTest::addColumn<QString>("adapter");

        QTest::newRow("no parallel ports: USBasp") << true << "usbasp,stk500v1" << false << "usbasp";
        QTest::newRow("parallel ports there: PonyProg stays") << true << "pony-stk200,usbasp" << false << "pony-stk200";
        QTest::newRow("the user's choice stays") << true << "usbasp" << true << "pony-stk200";
        QTest::newRow("config.ini's choice stays") << false << "usbasp" << false << "pony-stk200";
    }

    void firstStartAdapter()
    {
        QFETCH(bool, firstStart);
        QFETCH(QString, listed);
        QFETCH(bool, userChose);
        QFETCH(QString, adapter);
        qputenv("FAKE_AVRDUDE_PROGRAMMERS", listed.toLatin1());
        m_session = std::make_unique<TSession>(TAppPaths::ForProgramFolder(m_folder->appDir()), &m_questions);
        plug({}, Linux);
        QCOMPARE(m_session->model().adapter(), QStringLiteral("pony-stk200"));
        m_session->setFirstStart(firstStart);
        m_session->chooseStartingProgrammer();
        if (userChose)
            m_session->chooseAdapter(QStringLiteral("pony-stk200"));
        if (TAvrdudeProgrammerProbe* probe = m_session->programmerProbe()) {
            QSignalSpy probed(probe, &TAvrdudeProgrammerProbe::probed);
            QVERIFY(probed.wait(10000));
        } else {
            QVERIFY(!firstStart);
        }
        QCOMPARE(m_session->model().adapter(), adapter);
    }

    // The first start takes the adapter the user has plugged in, and USBasp where the parallel
    // port cannot work; an adapter a settings file names stays.
    void firstStartPlugged_data()
    {
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<bool>("windows64");
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<bool>("asksAvrdude"); // the choice waits for avrdude's programmers

        QTest::newRow("nothing plugged, Linux: as before") << true << false << "" << "pony-stk200" << true;
        QTest::newRow("nothing plugged, 64-bit Windows: USBasp") << true << true << "" << "usbasp" << false;
        QTest::newRow("a USBtinyISP plugged, Linux") << true << false << "1781:0c9f/open" << "usbtiny" << false;
        QTest::newRow("a USBtinyISP with no driver, 64-bit Windows")
            << true << true << "1781:0c9f/nodriver" << "usbtiny" << false;
        QTest::newRow("one that can be used before one that cannot")
            << true << false << "16c0:05dc/denied,03eb:2141/open" << "atmelice_isp" << false;
        QTest::newRow("an Arduino's serial chip is no adapter")
            << true << true << "1a86:7523/open/CH341SER_A64/COM3" << "usbasp" << false;
        QTest::newRow("programmer=0 written: stays")
            << false << true << "1781:0c9f/open/libusb0" << "pony-stk200" << false;
    }

    void firstStartPlugged()
    {
        QFETCH(bool, firstStart);
        QFETCH(bool, windows64);
        QFETCH(QString, devices);
        QFETCH(QString, adapter);
        QFETCH(bool, asksAvrdude);
        qputenv("FAKE_AVRDUDE_PROGRAMMERS", "pony-stk200,usbasp,usbtiny");
        m_session = std::make_unique<TSession>(TAppPaths::ForProgramFolder(m_folder->appDir()), &m_questions);
        plug(devices, windows64 ? Windows64 : Linux);
        m_session->setFirstStart(firstStart);
        QSignalSpy chosen(m_session.get(), &TSession::adapterChosen);
        m_session->chooseStartingProgrammer();
        QCOMPARE(m_session->programmerProbe() != nullptr, asksAvrdude);
        if (asksAvrdude)
            QTRY_VERIFY_WITH_TIMEOUT(!m_session->programmerProbe()->isProbing(), 10000);
        QCOMPARE(m_session->model().adapter(), adapter);
        QCOMPARE(chosen.size(), adapter == QLatin1String("pony-stk200") ? 0 : 1);
    }

    // The list marks an adapter by each of its entries; a serial chip is a port, not an adapter.
    void pluggedMarks_data()
    {
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("USBasp") << "16c0:05dc/open" << QStringList { "usbasp" };
        QTest::newRow("USBasp, no permission") << "16c0:05dc/denied" << QStringList { "usbasp" };
        QTest::newRow("Atmel-ICE: every entry")
            << "03eb:2141/open" << QStringList { "atmelice_isp", "atmelice_updi", "atmelice_tpi", "atmelice_pdi" };
        QTest::newRow("a CH340 Arduino Nano") << "1a86:7523/open/ch341/ttyUSB0" << QStringList();
        QTest::newRow("nothing") << "" << QStringList();
    }

    void pluggedMarks()
    {
        QFETCH(QString, devices);
        QFETCH(QStringList, marked);
        plug(devices, Linux);
        m_session->refreshPlugged();
        QStringList found;
        for (const TAdapter& adapter : Adapters())
            if (m_session->isPlugged(QLatin1String(adapter.id)))
                found << QLatin1String(adapter.id);
        QCOMPARE(found, marked);
    }

    // A plugged adapter that cannot be used is said with its fix, again only once something changed.
    void pluggedProblemSaidOnce()
    {
        plug(QStringLiteral("16c0:05dc/denied"), Linux);
        const QStringList denied = outputOf([this] { m_session->refreshPlugged(); });
        QCOMPARE(denied.size(), 2);
        QVERIFY2(denied[0].contains(QLatin1String("USBasp")) && denied[0].contains(QLatin1String("16c0:05dc")),
            qPrintable(denied[0]));
        QVERIFY2(denied[1].contains(QLatin1String("udev")), qPrintable(denied[1]));
        QVERIFY(outputOf([this] { m_session->refreshPlugged(); }).isEmpty());

        plug(QStringLiteral("16c0:05dc/open"), Linux); // the rule installed: nothing wrong, nothing said
        QVERIFY(outputOf([this] { m_session->refreshPlugged(); }).isEmpty());
        plug(QStringLiteral("16c0:05dc/denied"), Linux);
        QCOMPARE(outputOf([this] { m_session->refreshPlugged(); }), denied);

        // Another one plugged beside it: the whole state is said again, the Windows fix for Windows.
        plug(QStringLiteral("16c0:05dc/denied,1781:0c9f/nodriver"), { true, false });
        const QStringList both = outputOf([this] { m_session->refreshPlugged(); });
        QCOMPARE(both.size(), 4);
        QVERIFY2(both[3].contains(QLatin1String("Zadig")), qPrintable(both[3]));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
