// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/IntegerText.h"

#include "base/Error.h"

#include <QCoreApplication>

#include <cstdint>
#include <limits>

// QString::toInt does not fit here: it accepts neither "$" nor a sign before
// "0x", and it allows trailing blanks, which the files' integer syntax rejects.
bool TryStrToInt(const QString& text, int& value)
{
    const int length = text.size();
    int i = 0;
    while (i < length && text.at(i).unicode() != 0 && text.at(i).unicode() <= u' ')
        ++i;

    bool negative = false;
    if (i < length && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }

    int base = 10;
    if (i < length && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < length && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }

    if (i >= length)
        return false;

    // The magnitude may reach 2^31 for a negative value; anything larger is
    // rejected as soon as it appears, so no overflow of the 64-bit sum.
    const std::int64_t limit
        = negative ? std::int64_t(std::numeric_limits<int>::max()) + 1 : std::int64_t(std::numeric_limits<int>::max());
    std::int64_t magnitude = 0;
    for (; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }

    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

namespace {

QeltaError NotAnInteger(const QString& text)
{
    return QeltaError(QCoreApplication::translate("IntegerText", "“%1”不是有效的整数值").arg(text));
}

bool IsByte(int value) { return value >= 0 && value <= 255; }

} // namespace

int StrToInt(const QString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw NotAnInteger(text);
    return value;
}

int StrToIntDef(const QString& text, int def)
{
    int value = def;
    return TryStrToInt(text, value) ? value : def;
}

int StrToByte(const QString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value) || !IsByte(value))
        throw NotAnInteger(text);
    return value;
}

int StrToByteDef(const QString& text, int def)
{
    int value = def;
    return TryStrToInt(text, value) && IsByte(value) ? value : def;
}
