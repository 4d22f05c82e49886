// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/OutputLineAssembler.h"

#include <QTest>

namespace {

using Chunks = QList<QByteArray>;

// Events written as "N:text" (starts a new line) or "R:text" (replaces the last line).
QStringList Describe(const std::vector<TOutputLine>& lines)
{
    QStringList events;
    for (const TOutputLine& line : lines)
        events << (line.startsOnNewLine ? QStringLiteral("N:") : QStringLiteral("R:")) + QString::fromLatin1(line.text);
    return events;
}

// The console a sequence of events leaves behind.
QList<QByteArray> ConsoleOf(const std::vector<TOutputLine>& lines)
{
    QList<QByteArray> console;
    for (const TOutputLine& line : lines) {
        if (line.startsOnNewLine || console.isEmpty())
            console << line.text;
        else
            console.last() = line.text;
    }
    return console;
}

// Feeds each chunk as it would arrive and handles it completely before the next one.
std::vector<TOutputLine> Run(TOutputLineAssembler& assembler, const Chunks& chunks)
{
    std::vector<TOutputLine> out;
    for (const QByteArray& chunk : chunks) {
        assembler.append(chunk);
        while (assembler.hasPendingPiece())
            assembler.handleNextPiece(out);
    }
    return out;
}

} // namespace

class TestOutputLineAssembler : public QObject {
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void longLineGrowsByPieces();
    void lineCapContinuesOnNextLine();
    void backlogOverflowKeepsNewestOutput();
    void finishHandlesPendingAndRedeliversLastLine();
    void resetStartsAFreshRun();
};

void TestOutputLineAssembler::events_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("carriage return overwrites") << Chunks { "abc\rX\n" } << QStringList { "N:Xbc", "N:" };
    QTest::newRow("line feed leaves empty new line")
        << Chunks { "one\ntwo\n" } << QStringList { "N:one", "N:two", "N:" };
    QTest::newRow("empty piece still delivered") << Chunks { "x" } << QStringList { "N:x" };
    QTest::newRow("next piece replaces empty line")
        << Chunks { "a\n", "b\n" } << QStringList { "N:a", "N:", "R:b", "N:" };
    QTest::newRow("text split over pieces") << Chunks { "ab", "c\n" } << QStringList { "N:ab", "R:abc", "N:" };
    QTest::newRow("NUL and BEL are spaces") << Chunks { QByteArray("a\0b\ac", 5) } << QStringList { "N:a b c" };
    QTest::newRow("backspace moves left, deletes nothing") << Chunks { "abc\b\bX" } << QStringList { "N:aXc" };
    QTest::newRow("backspace stops at column 0") << Chunks { "a\b\b\bZ" } << QStringList { "N:Z" };
    QTest::newRow("backspace then extend") << Chunks { "ab\bcd" } << QStringList { "N:acd" };
    QTest::newRow("tab writes 8 spaces") << Chunks { "a\tb" } << QStringList { "N:a        b" };
    QTest::newRow("tab overwrites after carriage return")
        << Chunks { "abcdefghijkl\rxy\tz" } << QStringList { "N:xy        zl" };
    QTest::newRow("carriage return never shortens")
        << Chunks { "progress 10%\r50%" } << QStringList { "N:50%gress 10%" };
    QTest::newRow("carriage return line feed") << Chunks { "done\r\n" } << QStringList { "N:done", "N:" };
    QTest::newRow("progress bar redrawn") << Chunks { "\rReading | #   | 0%", "\rReading | ####| 100%\n" }
                                          << QStringList { "N:Reading | #   | 0%", "R:Reading | ####| 100%", "N:" };
    QTest::newRow("high bytes kept as they are")
        << Chunks { "\xe4\xbd\xa0\n" }
        << QStringList { QStringLiteral("N:") + QString::fromLatin1("\xe4\xbd\xa0"), "N:" };
}

void TestOutputLineAssembler::events()
{
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);

    TOutputLineAssembler assembler;
    QCOMPARE(Describe(Run(assembler, chunks)), expected);
}

void TestOutputLineAssembler::longLineGrowsByPieces()
{
    TOutputLineAssembler assembler;
    const QByteArray text(3000, 'a');
    const std::vector<TOutputLine> out = Run(assembler, { text });

    // 1024 + 1024 + 952 bytes: one new line, then two replacements.
    QCOMPARE(out.size(), size_t(3));
    QCOMPARE(out[0].text, text.left(1024));
    QVERIFY(out[0].startsOnNewLine);
    QCOMPARE(out[1].text, text.left(2048));
    QVERIFY(!out[1].startsOnNewLine);
    QCOMPARE(out[2].text, text);
    QVERIFY(!out[2].startsOnNewLine);
}

void TestOutputLineAssembler::lineCapContinuesOnNextLine()
{
    constexpr qsizetype cap = TOutputLineAssembler::LineCap;
    TOutputLineAssembler assembler;
    QByteArray text = QByteArray(cap - 1, 'a') + "bcd\r" + QByteArray(5000, 'e') + "\n";
    const std::vector<TOutputLine> out = Run(assembler, { text });

    // The full line is finished and "cd" starts the next one, where the carriage return then
    // goes back to: the cap only moves text to a new line, it never drops it.
    const QList<QByteArray> expected = { QByteArray(cap - 1, 'a') + "b", QByteArray(5000, 'e'), QByteArray() };
    QCOMPARE(ConsoleOf(out), expected);
    for (const TOutputLine& line : out)
        QVERIFY(line.text.size() <= cap);
}

void TestOutputLineAssembler::backlogOverflowKeepsNewestOutput()
{
    constexpr qsizetype limit = TOutputLineAssembler::BacklogLimit;
    TOutputLineAssembler assembler;
    std::vector<TOutputLine> out;

    // Exactly full: nothing is lost.
    assembler.append(QByteArray(limit - 3, 'a'));
    assembler.append("b\n\n");
    QCOMPARE(assembler.pendingSize(), limit);

    // One byte more than fits: the unhandled backlog goes, the new output stays.
    assembler.append("X\n");
    QCOMPARE(assembler.pendingSize(), qsizetype(2));
    while (assembler.hasPendingPiece())
        assembler.handleNextPiece(out);
    QCOMPARE(Describe(out), (QStringList { "N:X", "N:" }));

    // A single arrival larger than the limit keeps its last BacklogLimit bytes.
    out.clear();
    assembler.append(QByteArray("LOST\n") + QByteArray(limit - 4, 'k') + "END\n");
    QCOMPARE(assembler.pendingSize(), limit);
    assembler.finish(out);
    const QList<QByteArray> console = ConsoleOf(out);
    QCOMPARE(console.size(), 2 + (limit - 4 - 1) / TOutputLineAssembler::LineCap);
    QCOMPARE(console.first(), QByteArray(TOutputLineAssembler::LineCap, 'k'));
    QVERIFY(console.at(console.size() - 2).endsWith("kEND"));
    QVERIFY(!console.join().contains("LOST"));
}

void TestOutputLineAssembler::finishHandlesPendingAndRedeliversLastLine()
{
    TOutputLineAssembler assembler;
    std::vector<TOutputLine> out;
    assembler.append("one\ntwo");
    assembler.finish(out);
    QCOMPARE(Describe(out), (QStringList { "N:one", "N:two", "R:two" }));

    // Output ending in a line feed leaves nothing to redeliver.
    out.clear();
    assembler.reset();
    assembler.append("three\n");
    assembler.finish(out);
    QCOMPARE(Describe(out), (QStringList { "N:three", "N:" }));

    // Nothing at all: no event.
    TOutputLineAssembler fresh;
    out.clear();
    fresh.finish(out);
    QVERIFY(out.empty());
}

void TestOutputLineAssembler::resetStartsAFreshRun()
{
    TOutputLineAssembler assembler;
    std::vector<TOutputLine> out;
    assembler.append("half a line\rxx");
    assembler.handleNextPiece(out);
    assembler.append("never handled");
    assembler.reset();
    QVERIFY(!assembler.hasPendingPiece());

    out.clear();
    assembler.append("ok");
    assembler.handleNextPiece(out);
    QCOMPARE(Describe(out), QStringList { "N:ok" });
}

QTEST_GUILESS_MAIN(TestOutputLineAssembler)
#include "tst_outputlineassembler.moc"
