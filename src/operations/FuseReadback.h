#pragma once

#include <QString>

#include <optional>

/**
 * The read-back file avrdude writes a fuse group's byte into: dataDir (the
 * folder of the files avrdude writes, ending with the separator) + e.g.
 * "lowbyte.hex".
 */
QString ReadbackFilePath(const QString& dataDir, int group);

/**
 * The value a read-back file holds: nullopt when the file does not exist;
 * otherwise its first line read as an integer (StrToInt rules), or 255 when
 * the file is empty or that line is not an integer. Only the start of the file
 * is read; a first line longer than that counts as not an integer.
 *
 * isNumber, when given, tells whether the value came from a number in the file (false for the
 * 255 of an empty or garbled file).
 *
 * Throws QeltaError when the file exists but cannot be opened for reading.
 */
std::optional<int> ReadbackFileValue(const QString& path, bool* isNumber = nullptr);
