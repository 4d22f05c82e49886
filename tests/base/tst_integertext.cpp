// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"
#include "base/IntegerText.h"

#include <QtTest>

class TestIntegerText : public QObject {
    Q_OBJECT

private slots:
    void validText_data();
    void validText();
    void invalidText_data();
    void invalidText();
    void errorMessageQuotesTheText();
    void bytes_data();
    void bytes();
};

void TestIntegerText::validText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "225" << 225;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("minus zero") << "-0" << 0;
    QTest::newRow("leading zeros") << "000000000000000255" << 255;
    QTest::newRow("plus sign") << "+17" << 17;
    QTest::newRow("minus sign") << "-1" << -1;
    QTest::newRow("leading blanks") << "   63" << 63;
    QTest::newRow("leading tab and blank") << "\t 63" << 63;
    QTest::newRow("leading CR LF") << "\r\n63" << 63;
    QTest::newRow("blanks before sign") << "  -5" << -5;
    QTest::newRow("dollar hex upper") << "$E1" << 0xE1;
    QTest::newRow("dollar hex lower") << "$e1" << 0xE1;
    QTest::newRow("0x hex") << "0xE1" << 0xE1;
    QTest::newRow("0X hex") << "0XdF" << 0xDF;
    QTest::newRow("sign before dollar") << "-$10" << -16;
    QTest::newRow("sign before 0x") << "+0x10" << 16;
    QTest::newRow("blanks before hex") << "  0x3F" << 0x3F;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    QTest::newRow("int min") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("hex max") << "$7FFFFFFF" << 0x7FFFFFFF;
    QTest::newRow("hex min") << "-0x80000000" << int(-2147483647 - 1);
    QTest::newRow("hex leading zeros") << "$000000000FF" << 255;
    QTest::newRow("above a byte") << "300" << 300;
}

void TestIntegerText::validText()
{
    QFETCH(QString, text);
    QFETCH(int, expected);

    QCOMPARE(StrToInt(text), expected);
    QCOMPARE(StrToIntDef(text, -999), expected);
    int value = -999;
    QVERIFY(TryStrToInt(text, value));
    QCOMPARE(value, expected);
}

void TestIntegerText::invalidText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("plus only") << "+";
    QTest::newRow("dollar only") << "$";
    QTest::newRow("0x only") << "0x";
    QTest::newRow("sign and prefix only") << "-0x";
    QTest::newRow("trailing blank") << "225 ";
    QTest::newRow("trailing newline") << "225\n";
    QTest::newRow("trailing letters") << "12ab";
    QTest::newRow("letters") << "abc";
    QTest::newRow("hex digits without prefix") << "E1";
    QTest::newRow("blank after sign") << "- 5";
    QTest::newRow("two signs") << "--5";
    QTest::newRow("sign after dollar") << "$-1";
    QTest::newRow("double prefix") << "$0x1";
    QTest::newRow("non-hex after prefix") << "0xG1";
    QTest::newRow("x prefix alone") << "x1F";
    QTest::newRow("decimal point") << "1.0";
    QTest::newRow("thousands separator") << "1,000";
    QTest::newRow("above int max") << "2147483648";
    QTest::newRow("below int min") << "-2147483649";
    QTest::newRow("far too long") << "99999999999999999999999999";
    QTest::newRow("hex above int max") << "$80000000";
    QTest::newRow("hex all ones") << "$FFFFFFFF";
    QTest::newRow("hex below int min") << "-$80000001";
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662"); // Arabic-Indic 1 2
    QTest::newRow("fullwidth digits") << QString::fromUtf8("\uFF11\uFF12");
    QTest::newRow("NUL before") << QString(QChar(0)) + QStringLiteral("12");
    QTest::newRow("non-breaking space before") << QString::fromUtf8("\u00A012");
}

void TestIntegerText::invalidText()
{
    QFETCH(QString, text);

    QVERIFY_THROWS_EXCEPTION(QeltaError, StrToInt(text));
    QCOMPARE(StrToIntDef(text, 255), 255);
    QCOMPARE(StrToIntDef(text, -7), -7);
    int value = 42;
    QVERIFY(!TryStrToInt(text, value));
    QCOMPARE(value, 42);
}

void TestIntegerText::errorMessageQuotesTheText()
{
    try {
        StrToInt(QStringLiteral(" 0x1Z"));
        QFAIL("no error raised");
    } catch (const QeltaError& error) {
        QCOMPARE(error.message(), QStringLiteral("“ 0x1Z”不是有效的整数值"));
    }
}

void TestIntegerText::bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte"); // -1: no byte

    QTest::newRow("0") << "0" << 0;
    QTest::newRow("255") << "255" << 255;
    QTest::newRow("$FF") << "$FF" << 255;
    QTest::newRow("blanks, +, hex") << "  +0x2C" << 0x2C;
    QTest::newRow("256") << "256" << -1;
    QTest::newRow("300, not 0x2C") << "300" << -1;
    QTest::newRow("0x100") << "0x100" << -1;
    QTest::newRow("-1") << "-1" << -1;
    QTest::newRow("-0") << "-0" << 0;
    QTest::newRow("not a number") << "abc" << -1;
}

void TestIntegerText::bytes()
{
    QFETCH(QString, text);
    QFETCH(int, byte);
    QCOMPARE(StrToByteDef(text, 255), byte < 0 ? 255 : byte);
    if (byte >= 0) {
        QCOMPARE(StrToByte(text), byte);
        return;
    }
    // The same error as for a text that is no number at all.
    try {
        StrToByte(text);
        QFAIL("no error raised");
    } catch (const QeltaError& error) {
        QCOMPARE(error.message(), QStringLiteral("“%1”不是有效的整数值").arg(text));
    }
}

QTEST_GUILESS_MAIN(TestIntegerText)
#include "tst_integertext.moc"
