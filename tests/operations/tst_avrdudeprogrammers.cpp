// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeProgrammers.h"
#include "support/TestFiles.h"

#include <QtTest>

// Which programmers an avrdude knows ("-c ?"), asked once at the very first start.
class TestAvrdudeProgrammers : public QObject {
    Q_OBJECT

private slots:
    void init() { qunsetenv("FAKE_AVRDUDE_PROGRAMMERS"); }

    void listOfDebiansAvrdude()
    {
        // Debian's avrdude 7.1 lists its programmers after an unknown id: no parallel-port ones.
        const QByteArray output = ReadAll(QStringLiteral(QELTA_TEST_DATA_DIR "/avrdude/7.1/pony-fuse-read.txt"));
        const std::optional<QStringList> ids = ProgrammerIdsFromList(output);
        QVERIFY(ids);
        QCOMPARE(ids->value(0), QStringLiteral("2232hio"));
        QVERIFY(ids->contains(QStringLiteral("usbasp")));
        QVERIFY(ids->contains(QStringLiteral("ponyser")));
        QVERIFY(!ids->contains(QStringLiteral("pony-stk200")));
        QVERIFY(!ids->contains(QStringLiteral("stk200")));
    }

    void otherTexts_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("ids"); // "none": no list at all
        QTest::newRow("no list") << QByteArray("avrdude: can't open config file\n") << QStringList { "none" };
        QTest::newRow("empty list") << QByteArray("Valid programmers are:\n\n") << QStringList();
        QTest::newRow("CR LF, aliases, a description with =") << QByteArray(
            "\r\nValid programmers are:\r\n  pony-stk200        = Pony Prog STK200\r\n"
            "  stk200 = STK200, a=b\r\n  x\r\n") << QStringList { "pony-stk200", "stk200" };
        QTest::newRow("words before the list are no ids")
            << QByteArray("  usbasp = mentioned before\nValid programmers are:\n  usbtiny = USBtiny\n")
            << QStringList { "usbtiny" };
    }

    void otherTexts()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, ids);
        const std::optional<QStringList> found = ProgrammerIdsFromList(output);
        if (ids == QStringList { QStringLiteral("none") })
            QVERIFY(!found);
        else
            QCOMPARE(found.value_or(QStringList { QStringLiteral("none") }), ids);
    }

    void probeAsksTheTool()
    {
        qputenv("FAKE_AVRDUDE_PROGRAMMERS", "usbasp,avrisp");
        TAvrdudeProgrammerProbe probe;
        QSignalSpy probed(&probe, &TAvrdudeProgrammerProbe::probed);
        probe.start(QStringLiteral(QELTA_FAKE_AVRDUDE));
        QVERIFY(probe.isProbing());
        QVERIFY(probed.wait(20000));
        QVERIFY(!probe.isProbing());
        QCOMPARE(probe.programmers(), std::optional<QStringList>(QStringList { "usbasp", "avrisp" }));
    }

    void missingToolHasNoList()
    {
        TAvrdudeProgrammerProbe probe;
        QSignalSpy probed(&probe, &TAvrdudeProgrammerProbe::probed);
        probe.start(QStringLiteral("/nonexistent/avrdude"));
        QTRY_COMPARE_WITH_TIMEOUT(probed.size(), 1, 20000);
        QVERIFY(!probe.programmers());
    }
};

QTEST_GUILESS_MAIN(TestAvrdudeProgrammers)
#include "tst_avrdudeprogrammers.moc"
