// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fuses/DeviceFacts.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

/**
 * Decides whether a fuse or lock write needs the user's yes first: it does when a setting that
 * can lock a serial programmer out of the chip (RSTDISBL, SPIEN, DWEN, a clock source that needs
 * parts outside the chip, lock bits, WDTON) differs both from the factory setting and from what
 * was last read from that chip. RSTDISBL programmed, DWEN programmed and SPIEN unprogrammed are
 * asked about even when the last read showed them: a chip that answered a serial programmer
 * cannot be in that state, so such a read is wrong, and the question says so. Which bit is
 * which comes from the device's facts, never from what the window shows.
 */
class TFuseWriteGuard {
    Q_DECLARE_TR_FUNCTIONS(TFuseWriteGuard)

public:
    /**
     * Remembers a byte read from the chip. Only a byte of a read that ended well counts; reads
     * made as another device replace everything remembered before.
     */
    void recordRead(const QString& avrdudeCode, int group, std::uint8_t value);

    /** The bytes last read from the chip as this device; none when it was read as another. */
    TFuseBytes lastRead(const QString& avrdudeCode) const;

    /**
     * The consequences to ask about before writing these bytes as this device, one sentence
     * each; empty when the write may start without a question (also for an unknown device).
     * verifiesBeforeLock: the run verifies FLASH and EEPROM before it writes the lock byte.
     * bitClockUs: the programming clock of the run ("-B", 0 for the adapter's own); when given, a
     * CPU clock it can no longer reach is asked about too.
     */
    QStringList consequences(const QString& avrdudeCode, const TFuseBytes& toWrite, bool verifiesBeforeLock,
        std::optional<int> bitClockUs = std::nullopt) const;

    /**
     * One consequence and the setting it is about: "RSTDISBL", "SPIEN", "DWEN", "WDTON", "CKSEL"
     * (a clock source that needs parts outside the chip), "CLOCK" (a CPU clock the programming
     * clock no longer reaches) or "LB" (lock bits). A production job names the ids it allows.
     */
    struct TRisk {
        QString id;
        QString sentence;
    };

    /** The consequences with their settings, in the order Consequences lists them. */
    static QList<TRisk> Risks(const TDeviceFacts& facts, const TFuseBytes& toWrite, const TFuseBytes& lastRead,
        bool verifiesBeforeLock, std::optional<int> bitClockUs = std::nullopt);

    /** The same, for given facts and last-read bytes; no programming clock given, none is checked. */
    static QStringList Consequences(const TDeviceFacts& facts, const TFuseBytes& toWrite, const TFuseBytes& lastRead,
        bool verifiesBeforeLock, std::optional<int> bitClockUs = std::nullopt);

    /** A UPDI or TPI chip's named bytes by name ("SYSCFG0", "LOCK"); the AVR Dx and Ex lock key whole. */
    using TNamedBytes = QHash<QString, std::uint32_t>;
    /** Remembers a named byte read from the chip, as recordRead() does a classic one. */
    void recordNamedRead(const QString& avrdudeCode, const QString& byte, std::uint32_t value);
    /** The named bytes last read from the chip as this device; none when it was read as another. */
    TNamedBytes lastNamedRead(const QString& avrdudeCode) const;
    /** The consequences to ask about before writing these named bytes as this device; empty for none. */
    QStringList namedConsequences(const QString& avrdudeCode, const TNamedBytes& toWrite) const;
    /**
     * The risks of writing a UPDI or TPI chip's named bytes: "UPDIPIN" (the UPDI pin made a GPIO
     * or reset pin where it shares that pin), "CRCSRC" (a CRC check of a flash that may hold no
     * CRC), "LOCK" (the lock byte locking the memories, or the lock key of the AVR Dx and Ex set to
     * any key but the open one: asked about even when the last read showed it, since a locked
     * chip's key cannot be read), "RSTDISBL" (TPI: the reset pin turned
     * into an I/O pin) and "BODLEVEL" (the brown-out detector on at a level above a 3.3 V supply,
     * whether the level or the detector's ACTIVE mode makes it so). A setting is
     * asked about when it differs from the factory's and from what was last read; the UPDI pin
     * and RSTDISBL always, since a chip reached through that pin cannot have been read so.
     */
    static QList<TRisk> NamedRisks(const TDeviceFacts& facts, const TNamedBytes& toWrite, const TNamedBytes& lastRead);

    /** The question box: its caption, and its text listing the consequences. */
    static QString QuestionCaption();
    static QString QuestionText(const QStringList& consequences);

private:
    QString m_device;
    TFuseBytes m_read;
    TNamedBytes m_namedRead;
};
