// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeRun.h"

#include "base/Error.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestAvrdudeRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void earlyCauseSurvivesEndlessOutput();
    void fuseBytesCountOnlyAfterARunThatEndedWell_data();
    void fuseBytesCountOnlyAfterARunThatEndedWell();
    void secondStartWhileRunningLeavesTheRunAlone();

private:
    TCommandOptions options() const;
    /** Starts the fake avrdude for this kind and waits for the run's end. */
    void runToEnd(TAvrdudeRun& run, TOperationKind kind);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAvrdudeRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAvrdudeRun::cleanup()
{
    for (const char* name : { "FAKE_AVRDUDE_SCRIPT", "FAKE_AVRDUDE_FUSES" })
        qunsetenv(name);
    m_dir.reset();
}

TCommandOptions TestAvrdudeRun::options() const
{
    TCommandOptions options;
    options.appDir = m_dir->path() + QLatin1Char('/');
    options.dataDir = m_dir->path() + QLatin1Char('/');
    options.avrdude = QStringLiteral(QELTA_FAKE_AVRDUDE);
    options.programmer = QStringLiteral("usbasp");
    return options;
}

void TestAvrdudeRun::runToEnd(TAvrdudeRun& run, TOperationKind kind)
{
    QSignalSpy finished(&run, &TAvrdudeRun::finished);
    run.start(BuildCommandLine(options(), kind), TAvrdudeRun::Context(options(), kind, QString()));
    QVERIFY(finished.wait(30000));
}

// A console keeps only so much text; the run's own record keeps the first lines, where avrdude
// names the cause, however much follows.
void TestAvrdudeRun::earlyCauseSurvivesEndlessOutput()
{
    const QString script = m_dir->filePath(QStringLiteral("script"));
    WriteAll(script,
        "err avrdude error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' "
        "product='USBasp'\\n\n"
        "fill 300000 again\\n\n"
        "err the last line\\n\n"
        "exit 1\n");
    qputenv("FAKE_AVRDUDE_SCRIPT", script.toLocal8Bit());

    TAvrdudeRun run;
    runToEnd(run, TOperationKind::opFuseRead);

    QCOMPARE(run.lines().size(), TAvrdudeRun::MaxKeptLines);
    QVERIFY(run.lines().first().contains(QLatin1String("cannot find USB device")));
    QVERIFY(run.lines().mid(run.lines().size() - 2).contains(QStringLiteral("the last line")));
    QVERIFY(run.droppedLines() > 0);
    QCOMPARE(run.exit().code, 1);
    QVERIFY(!run.endedWell());
    const auto hints = run.hints();
    QVERIFY(!hints.isEmpty());
    QCOMPARE(hints.first().hint, TFailureExplainer::hnUsbaspNotFound);
}

void TestAvrdudeRun::fuseBytesCountOnlyAfterARunThatEndedWell_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::newRow("ended well") << 0;
    QTest::newRow("failed") << 1;
}

// The bytes always reach whoever shows them; they count as the chip's only after exit code 0,
// and the files are gone afterwards either way.
void TestAvrdudeRun::fuseBytesCountOnlyAfterARunThatEndedWell()
{
    QFETCH(int, exitCode);
    const QString script = m_dir->filePath(QStringLiteral("script"));
    WriteAll(script, QByteArray("exit ") + QByteArray::number(exitCode) + '\n');
    qputenv("FAKE_AVRDUDE_SCRIPT", script.toLocal8Bit());
    qputenv("FAKE_AVRDUDE_FUSES", "lfuse=225,hfuse=217,efuse=249,lock=63");

    TAvrdudeRun run;
    runToEnd(run, TOperationKind::opFuseRead);
    const TFuseReadback readback = run.takeFuseReadback();
    QCOMPARE(readback.values[fgLow], std::optional<int>(225));
    QCOMPARE(readback.values[fgLock], std::optional<int>(63));
    QCOMPARE(readback.fromChip[fgHigh].has_value(), exitCode == 0);
    if (exitCode == 0)
        QCOMPARE(int(*readback.fromChip[fgExt]), 249);
    QVERIFY(readback.firstError.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("lowbyte.hex"))));
    QVERIFY(!run.takeFuseReadback().values[fgLow]);
}

void TestAvrdudeRun::secondStartWhileRunningLeavesTheRunAlone()
{
    const QString script = m_dir->filePath(QStringLiteral("script"));
    WriteAll(script, "out first\\n\nsleep 300\nexit 0\n");
    qputenv("FAKE_AVRDUDE_SCRIPT", script.toLocal8Bit());

    TAvrdudeRun run;
    QSignalSpy finished(&run, &TAvrdudeRun::finished);
    const TCommandLine line = BuildCommandLine(options(), TOperationKind::opErase);
    run.start(line, TAvrdudeRun::Context(options(), TOperationKind::opErase, QString()));
    QVERIFY_THROWS_EXCEPTION(QeltaError,
        run.start(BuildCommandLine(options(), TOperationKind::opFuseRead), TAvrdudeRun::Context(options(), TOperationKind::opFuseRead, QString())));
    QCOMPARE(run.commandLine().display, line.display);
    QCOMPARE(run.context().kind, TOperationKind::opErase);
    QVERIFY(finished.wait(30000));
    QCOMPARE(run.lines().first(), QStringLiteral("first"));
    QVERIFY(run.endedWell());
}

QTEST_GUILESS_MAIN(TestAvrdudeRun)
#include "tst_avrduderun.moc"
