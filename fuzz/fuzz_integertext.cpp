// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary text with the three integer readers: they must agree with
// each other and with a reference reader built from the documented syntax, and
// every value read must survive being written in each accepted form.

#include "FuzzSupport.h"
#include "base/Error.h"
#include "base/IntegerText.h"

#include <QRegularExpression>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

/** The syntax as documented, checked with a regular expression, the digits converted by Qt. */
std::optional<int> ReferenceRead(const QString& text)
{
    // Leading white space is any character from U+0001 to the blank.
    static const QRegularExpression syntax(QStringLiteral("^[\\x{1}-\\x{20}]*([+-]?)(\\$|0[xX])?([0-9A-Fa-f]+)\\z"));
    const QRegularExpressionMatch match = syntax.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    const bool hex = !match.captured(2).isEmpty();
    const QString digits = match.captured(3);
    if (!hex && digits.contains(QRegularExpression(QStringLiteral("[^0-9]"))))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, hex ? 16 : 10);
    const qulonglong limit
        = negative ? qulonglong(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    if (!ok || magnitude > limit)
        return std::nullopt;
    return int(negative ? -std::int64_t(magnitude) : std::int64_t(magnitude));
}

QString Hex(std::int64_t magnitude, bool upper)
{
    const QString digits = QString::number(magnitude, 16);
    return upper ? digits.toUpper() : digits;
}

QString Decode(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    const char* text = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    // The first byte picks how the rest becomes text, so that both plain
    // ASCII and any UTF-16 code unit (surrogates, NUL, U+FF10 digits) occur.
    switch (data[0] % 3) {
    case 0:
        return QString::fromLatin1(text, length);
    case 1:
        return QString::fromUtf8(text, length);
    default:
        return QString(reinterpret_cast<const QChar*>(text), length / 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QString text = Decode(data, size);

    int value = 0x5EED;
    const bool ok = TryStrToInt(text, value);
    const std::optional<int> reference = ReferenceRead(text);
    FUZZ_CHECK(ok == reference.has_value(), QStringLiteral("TryStrToInt(\"%1\") gives %2").arg(text).arg(ok));
    if (!ok)
        FUZZ_CHECK(value == 0x5EED, QStringLiteral("a failed read changed the value: \"%1\"").arg(text));
    else
        FUZZ_CHECK(
            value == *reference, QStringLiteral("\"%1\" read as %2, expected %3").arg(text).arg(value).arg(*reference));

    for (const int def : { 0, -1, std::numeric_limits<int>::min() })
        FUZZ_CHECK(StrToIntDef(text, def) == (ok ? value : def), QStringLiteral("StrToIntDef(\"%1\")").arg(text));

    bool thrown = false;
    try {
        const int strict = StrToInt(text);
        FUZZ_CHECK(ok && strict == value, QStringLiteral("StrToInt(\"%1\") gives %2").arg(text).arg(strict));
    } catch (const QeltaError& error) {
        thrown = true;
        FUZZ_CHECK(error.message() == QStringLiteral("“%1”不是有效的整数值").arg(text),
            QStringLiteral("message: %1").arg(error.message()));
    }
    FUZZ_CHECK(thrown == !ok, QStringLiteral("StrToInt(\"%1\") threw: %2").arg(text).arg(thrown));

    // A byte is an integer from 0 to 255; anything else is no byte, never wrapped.
    const bool byte = ok && value >= 0 && value <= 255;
    FUZZ_CHECK(StrToByteDef(text, -1) == (byte ? value : -1), QStringLiteral("StrToByteDef(\"%1\")").arg(text));

    if (!ok)
        return 0;

    // Every way the files write a number reads back as the same value.
    const std::int64_t magnitude = value < 0 ? -std::int64_t(value) : std::int64_t(value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const QString forms[] = {
        QString::number(value),
        (value < 0 ? sign : QStringLiteral("+")) + QStringLiteral("000") + QString::number(magnitude),
        sign + QStringLiteral("$") + Hex(magnitude, true),
        sign + QStringLiteral("0x") + Hex(magnitude, false),
        sign + QStringLiteral("0X00") + Hex(magnitude, true),
        QStringLiteral(" \t") + sign + QString::number(magnitude),
    };
    for (const QString& form : forms) {
        int again = 0;
        FUZZ_CHECK(TryStrToInt(form, again) && again == value,
            QStringLiteral("%1 written as \"%2\" reads back as %3").arg(value).arg(form).arg(again));
    }
    // One step past the range is refused, not wrapped round.
    if (value == std::numeric_limits<int>::max() || value == std::numeric_limits<int>::min()) {
        const std::int64_t beyond = value < 0 ? std::int64_t(value) - 1 : std::int64_t(value) + 1;
        int unused = 0;
        FUZZ_CHECK(!TryStrToInt(QString::number(beyond), unused), QStringLiteral("%1 accepted").arg(beyond));
    }
    return 0;
}
