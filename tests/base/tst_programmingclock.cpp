// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProgrammingClock.h"

#include <QtTest>

// The programming clock: which "-B" still reaches a chip, and the steps of the slower-clock retry.
class TestProgrammingClock : public QObject {
    Q_OBJECT

private slots:
    void fastestReaching_data()
    {
        QTest::addColumn<double>("cpuHz");
        QTest::addColumn<int>("period"); // -1: none slow enough
        QTest::newRow("8 MHz: 1 MHz is below 2 MHz") << 8e6 << 1;
        QTest::newRow("1 MHz: 250 kHz is not below a quarter") << 1e6 << 8;
        QTest::newRow("128 kHz: 31.25 kHz is below 32 kHz") << 128e3 << 32;
        QTest::newRow("16 kHz: 3.9 kHz") << 16e3 << 256;
        QTest::newRow("4 kHz: 977 Hz is below 1 kHz") << 4e3 << 1024;
        QTest::newRow("2 kHz: none") << 2e3 << -1;
    }

    void fastestReaching()
    {
        QFETCH(double, cpuHz);
        QFETCH(int, period);
        QCOMPARE(ProgrammingClock::FastestReaching(cpuHz).value_or(-1), period);
        if (period > 0)
            QVERIFY(ProgrammingClock::Reaches(period, cpuHz));
    }

    void nextSlower_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("next"); // -1: the end
        QTest::newRow("the adapter's 375 kHz: 125 kHz") << 0 << 8;
        QTest::newRow("125 kHz: 31.25 kHz") << 8 << 32;
        QTest::newRow("3 steps: 512") << 128 << 512;
        QTest::newRow("512: the slowest") << 512 << 1024;
        QTest::newRow("the slowest: the end") << 1024 << -1;
    }

    void nextSlower()
    {
        QFETCH(int, period);
        QFETCH(int, next);
        QCOMPARE(ProgrammingClock::NextSlower(period).value_or(-1), next);
    }

    void texts()
    {
        QCOMPARE(ProgrammingClock::ClockText(8), QStringLiteral("125 kHz"));
        QCOMPARE(ProgrammingClock::ClockText(512), QStringLiteral("1.953 kHz"));
        QCOMPARE(ProgrammingClock::ShortClockText(512), QStringLiteral("1.95kHz"));
        QCOMPARE(ProgrammingClock::ClockText(1024), QStringLiteral("977 Hz"));
        QCOMPARE(ProgrammingClock::ClockText(1), QStringLiteral("1 MHz"));
        QVERIFY(!ProgrammingClock::IsChoice(3));
    }
};

QTEST_GUILESS_MAIN(TestProgrammingClock)
#include "tst_programmingclock.moc"
