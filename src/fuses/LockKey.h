// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>

struct TFuseField;
struct TNamedFuseByte;

/**
 * The lock key of the AVR Dx and Ex (LOCK.KEY): four bytes, its lowest at the lowest address, of
 * which one value leaves the chip open. avr-libc names two: NOLOCK (0x5CC5C55C, the factory's)
 * and RWLOCK (0xA33A3AA3). The datasheets' section "LOCK - Memory Sections Access Protection"
 * (AVR DA, DB, DD, EA) locks the chip on "a non-valid key", so every key but NOLOCK locks it: UPDI can
 * then read nothing and write only the user row, until a chip erase, which takes flash and
 * EEPROM with it, opens it again.
 */
class TLockKey {
    Q_DECLARE_TR_FUNCTIONS(TLockKey)

public:
    /** Whether a named byte is such a key (the four-byte LOCK), rather than a lock byte. */
    static bool IsKey(const TNamedFuseByte& byte);
    /** Whether a field is a key's KEY field (it names the NOLOCK value). */
    static bool IsKeyField(const TFuseField& field);
    /** The key that leaves the chip open: the KEY field's NOLOCK value, else the factory's. */
    static std::uint32_t Open(const TNamedFuseByte& byte);
    /** Whether the chip is locked with this key in its LOCK. */
    static bool Locks(const TNamedFuseByte& byte, std::uint32_t key);
    /**
     * A key in words: "未锁定" for NOLOCK, "已锁定（读写都不允许）" for RWLOCK, and for any other key
     * that it is none the chip knows and locks it, with its value.
     */
    static QString Words(const TFuseField& field, std::uint32_t key);
    /** A key's value as the datasheet writes it: "0x5CC5C55C". */
    static QString Hex(std::uint32_t key);
};
