#include "app/OutputConsole.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

// One console call: add (with or without clear) or replace.
struct TCall {
    enum Kind { Add, Clear, Replace } kind;
    QString text;
};

void Apply(TOutputConsole& console, const QList<TCall>& calls)
{
    for (const TCall& call : calls) {
        if (call.kind == TCall::Replace)
            console.replaceLastLine(call.text);
        else
            console.addLine(call.text, call.kind == TCall::Clear);
    }
}

} // namespace

Q_DECLARE_METATYPE(QList<TCall>)

class TestOutputConsole : public QObject {
    Q_OBJECT

private slots:
    void linesAndText_data();
    void linesAndText();
    void screenCatchesUpByItself();
    void widgetSettings();
};

void TestOutputConsole::linesAndText_data()
{
    QTest::addColumn<QList<TCall>>("first");
    QTest::addColumn<QList<TCall>>("second");
    QTest::addColumn<QStringList>("lines");

    using C = TCall;
    QTest::newRow("replace on empty console appends")
        << QList<C> {} << QList<C> { { C::Replace, "x" } } << QStringList { "x" };
    QTest::newRow("command line then output")
        << QList<C> { { C::Clear, "avrdude -p m8" } }
        << QList<C> { { C::Add, "" }, { C::Replace, "Reading | #" }, { C::Replace, "Reading | ##" }, { C::Add, "" } }
        << QStringList { "avrdude -p m8", "Reading | ##", "" };
    QTest::newRow("replace a line already shown") << QList<C> { { C::Add, "a" }, { C::Add, "b" } }
                                                  << QList<C> { { C::Replace, "c" } } << QStringList { "a", "c" };
    QTest::newRow("replace shown, then add")
        << QList<C> { { C::Add, "a" } } << QList<C> { { C::Replace, "b" }, { C::Add, "c" }, { C::Replace, "d" } }
        << QStringList { "b", "d" };
    QTest::newRow("clear drops everything before")
        << QList<C> { { C::Add, "old 1" }, { C::Add, "old 2" } }
        << QList<C> { { C::Add, "x" }, { C::Clear, "new" }, { C::Replace, "newer" }, { C::Add, "" } }
        << QStringList { "newer", "" };
    QTest::newRow("empty lines kept") << QList<C> { { C::Add, "" } } << QList<C> { { C::Add, "" }, { C::Add, "" } }
                                      << QStringList { "", "", "" };
    QTest::newRow("first line empty then replaced")
        << QList<C> { { C::Add, "" } } << QList<C> { { C::Replace, "filled" } } << QStringList { "filled" };
    QTest::newRow("wide text") << QList<C> {} << QList<C> { { C::Add, QString::fromUtf8("编程 \u00e9") } }
                               << QStringList { QString::fromUtf8("编程 \u00e9") };
}

// Two batches with a screen update between them, so edits of lines already on screen are covered.
void TestOutputConsole::linesAndText()
{
    QFETCH(QList<TCall>, first);
    QFETCH(QList<TCall>, second);
    QFETCH(QStringList, lines);

    TOutputConsole console;
    Apply(console, first);
    console.flush();
    QCOMPARE(console.toPlainText(), console.lines().join(QLatin1Char('\n')));
    Apply(console, second);
    QCOMPARE(console.lines(), lines);
    console.flush();
    QCOMPARE(console.toPlainText(), lines.join(QLatin1Char('\n')));
    QCOMPARE(console.document()->blockCount(), std::max<qsizetype>(1, lines.size()));
}

void TestOutputConsole::screenCatchesUpByItself()
{
    TOutputConsole console;
    console.resize(300, 100);
    console.show();
    // More text than one screen update takes, so it arrives in several steps.
    const QString filler(300, QLatin1Char('.'));
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i)
        console.addLine(QString::number(i) + filler, i == 0);
    console.replaceLastLine(QStringLiteral("last"));
    QCOMPARE(console.lines().size(), count);

    QTRY_VERIFY(console.isSynced());
    QCOMPARE(console.document()->blockCount(), count);
    QCOMPARE(console.toPlainText(), console.lines().join(QLatin1Char('\n')));
    // The end stays in view.
    QCOMPARE(console.verticalScrollBar()->value(), console.verticalScrollBar()->maximum());
    QVERIFY(console.verticalScrollBar()->maximum() > 0);

    // A clear while the screen is still behind drops the old lines from it as well.
    for (int i = 0; i < count; ++i)
        console.addLine(filler, false);
    console.addLine(QStringLiteral("fresh"), true);
    QTRY_VERIFY(console.isSynced());
    QCOMPARE(console.toPlainText(), QStringLiteral("fresh"));
}

void TestOutputConsole::widgetSettings()
{
    TOutputConsole console;
    QVERIFY(console.isReadOnly());
    QVERIFY(!console.isUndoRedoEnabled());
    QCOMPARE(console.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(console.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(console.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

QTEST_MAIN(TestOutputConsole)
#include "tst_outputconsole.moc"
