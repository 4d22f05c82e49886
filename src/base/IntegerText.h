// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/**
 * Reads an integer the way the program's file formats write it: optional
 * leading white space (any character from 0x01 up to and including the blank), an
 * optional "+" or "-", then decimal digits, or hexadecimal digits after "$",
 * "0x" or "0X" (the sign goes before the prefix). Nothing may follow the
 * digits. The value, sign included, must fit a signed 32-bit integer in both
 * bases: "$FFFFFFFF" is rejected rather than wrapped round to -1, and
 * "-$80000000" is the smallest hexadecimal value.
 *
 * Throws QeltaError "“<text>”不是有效的整数值" (in English "'<text>' is not a valid
 * integer value") when the text is not such an integer.
 */
int StrToInt(const QString& text);

/** As StrToInt, but returns def instead of throwing when the text is not an integer. */
int StrToIntDef(const QString& text, int def);

/** As StrToInt; returns false and leaves value alone when the text is not an integer. */
bool TryStrToInt(const QString& text, int& value);

/**
 * A byte written as an integer (StrToInt rules) in the program's files: any
 * value outside 0..255 is no byte and raises the same error as a text that is
 * not an integer, rather than being wrapped into one silently.
 */
int StrToByte(const QString& text);

/** As StrToByte, but returns def for a text that is not a byte. */
int StrToByteDef(const QString& text, int def);
