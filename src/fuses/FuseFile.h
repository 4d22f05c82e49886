// SPDX-License-Identifier: GPL-3.0-or-later
// Fuse settings files (".fuse"): the classic chips' four bytes and the UPDI and TPI chips' named
// ones, written and read, and whether a named file fits the chip it is loaded for.
#pragma once

#include "fuses/FuseModel.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

struct TDeviceFacts;

/**
 * The one line of a fuse settings file: "<fuse>", then for each present group
 * in the order low, high, extended, lock its element ("<lowbyte>225</lowbyte>")
 * with the byte in decimal, then "</fuse>". No declaration, no white space.
 */
QString MakeFuseFileText(const std::array<bool, FuseGroupCount>& groupPresent, const std::array<std::uint8_t, FuseGroupCount>& bytes);

/**
 * Replaces the file's content with the line and a CR LF, as ASCII. The old
 * file stays as it was unless the new one was completely written; on failure
 * throws QeltaError naming the file and the system's reason.
 */
void WriteFuseFile(const QString& path, const QString& line);

/**
 * The texts of the root's first "lowbyte", "highbyte", "extbyte" and
 * "lockbyte" child elements (nullopt for a group without one), whatever the
 * root is called and whatever else the file holds.
 *
 * Throws QeltaError when the file is not a fuse settings file: it can't be
 * opened, is no regular file, is not a small well-formed XML document (see
 * IsSmallXmlDocument), or its root is not "fuse" and holds none of the four
 * elements, or it was saved for a UPDI or TPI chip (its root names a family).
 * Nothing is applied from such a file, so the caller changes nothing before
 * this has returned.
 */
std::array<std::optional<QString>, FuseGroupCount> ReadFuseFileElements(const QString& path);

/**
 * The bytes of a fuse settings file by group, in the order low, high, extended, lock (nullopt for
 * a group without an element). The whole file is checked before anything is returned: besides
 * the errors of ReadFuseFileElements, the first value that is no byte (StrToByte rules) raises
 * an error naming the file, the element and the value, so a caller that applies only what this
 * returns changes nothing for a file that is bad anywhere.
 */
std::array<std::optional<std::uint8_t>, FuseGroupCount> ReadFuseFile(const QString& path);

/** The file name without its folder, cut before the first "."; empty when the name has no ".". */
QString FuseFileBaseName(const QString& path);

/** A UPDI or TPI chip's fuse settings: the chip family they were saved for and the named bytes. */
struct TNamedFuseFile {
    QString family; // "tinyAVR 1", "AVR DA"
    // ("SYSCFG0", 0xF6), in the file's order; the AVR Dx and Ex lock key whole ("LOCK", 0x5CC5C55C)
    QList<QPair<QString, std::uint32_t>> bytes;
};

/**
 * The one line of a named chip's fuse settings file: "<fuse family=\"tinyAVR 1\">", then one
 * element per byte named as the chip names it ("<SYSCFG0>246</SYSCFG0>"), in decimal, then
 * "</fuse>"; the four-byte lock key of the AVR Dx and Ex is one number too ("<LOCK>1556464988</LOCK>").
 * The family attribute tells it from a classic file, which has none.
 */
QString MakeNamedFuseFileText(const TNamedFuseFile& file);

/**
 * Reads a named chip's fuse settings file; every value is checked before anything is returned.
 * Throws QeltaError as ReadFuseFileElements does, and for a classic file (no family), an
 * element that is not a byte name, a name given twice or a value that is no byte (LOCK: no
 * number of 32 bits, as it may be a lock key; CheckNamedFuseFileFits holds it to its chip's size).
 */
TNamedFuseFile ReadNamedFuseFile(const QString& path);

/**
 * Whether a named chip's fuse settings file may be applied to this chip: it was saved for the
 * chip's family, names only bytes the chip has and holds values that fit them (a one-byte LOCK
 * no lock key). An older file without the lock key fits as well: the key is then not written.
 * facts is the chip's, or nullptr for a chip without named bytes. Throws QeltaError naming
 * shownPath otherwise. Every reader of such files for a chosen chip (the window, a production
 * job) asks this before it applies anything.
 */
void CheckNamedFuseFileFits(const TNamedFuseFile& file, const TDeviceFacts* facts, const QString& shownPath);
