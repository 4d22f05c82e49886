#pragma once

#include <QString>

#include <optional>

class TAppPaths;

/**
 * The read-back file avrdude writes a fuse group's byte into: e.g.
 * "lowbyte.hex" in the folder of the files avrdude writes (the program
 * folder's bin/, or the user's data folder for an installed copy).
 */
QString ReadbackFilePath(const TAppPaths& paths, int group);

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
