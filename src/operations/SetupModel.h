// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the user has set up, free of widgets.

#include "fuses/DeviceFacts.h"
#include "fuses/FuseFile.h"
#include "fuses/FuseModel.h"
#include "operations/CommandLine.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <vector>

/** The option and exit-mode boxes, in the order the window shows them. */
enum class TRunOption {
    Verify,
    Erase,
    Flash,
    Eeprom,
    Fuse,
    Lock,
    Progress,
    DeviceInfo,
    ExitReset,
    ExitNoReset,
    ExitVcc,
    ExitNoVcc,
};
constexpr int RunOptionCount = 12;

/** One bit of a fuse or lock byte as the user has set it up. */
struct TFuseBitState {
    bool present = true; // the chip has this bit
    bool programmed = false; // 0
    bool locked = false; // not for the user to change (SPIEN, RSTDISBL): it keeps a serial programmer out
    QString name;
    QString text; // what the bit does, in a few words
};

/**
 * One fuse or lock byte: its avrdude memory, whether the chip (or a loaded file) has it, its bits.
 * A UPDI or TPI chip's bytes have names of their own; the classic four have none.
 */
struct TFuseByteState {
    QString memory; // "lfuse", "hfuse", "efuse", "lock"; "osccfg", "syscfg0", "fuse", "lockbits"
    QString name; // "OSCCFG", "LOCK"; empty for the classic bytes
    bool present = true;
    bool lock = false; // the lock byte
    std::array<TFuseBitState, FuseBitCount> bits;
    // The lock key of the AVR Dx and Ex is four bytes, one value rather than bits: its value, and
    // the one the chip is known to hold (the factory's, or the one last read from it), which a
    // write leaves alone.
    int size = 1;
    std::uint32_t keyValue = 0;
    std::uint32_t chipKey = 0;
};

/**
 * What the user has set up, free of widgets: the chip and the adapter by their avrdude names,
 * the port, the programming clock, the option boxes, the image files and the fuse and lock bytes
 * with the names and presence the chip's facts give them. The main window is a view of it;
 * tests set it up and read it without one. It says when it changes.
 *
 * The fuse bytes are a list, so that a chip with named bytes of its own needs no more than
 * another list; the classic chips have four, indexed like TFuseGroup.
 */
class TSetupModel : public QObject {
    Q_OBJECT

public:
    explicit TSetupModel(QObject* parent = nullptr);

    /** The chip chosen, by avrdude's id ("m328p"); empty when none is. */
    QString part() const { return m_part; }
    /** The part avrdude is given: part(), or FallbackPart() when none is chosen. */
    QString effectivePart() const;
    /** Chooses the chip; its fuse bytes keep what they hold until loadFuseDefaults(). */
    void setPart(const QString& part);
    /**
     * Whether the chip avrdude is given has an EEPROM (the TPI chips have none); without one the
     * EEPROM box is left out of Program, Read and Verify whatever it holds.
     */
    bool chipHasEeprom() const;
    QString adapter() const { return m_adapter; }
    void setAdapter(const QString& adapter);
    QString portText() const { return m_portText; }
    void setPortText(const QString& port);
    /** A serial adapter's port ("/dev/serial/by-id/...", "COM3"); empty for none chosen. */
    QString serialPort() const { return m_serialPort; }
    void setSerialPort(const QString& port);
    /** The baud rate a serial adapter is given; 0 for the adapter's usual one (DefaultBaud). */
    int baud() const { return m_baud; }
    void setBaud(int baud);
    /** The baud rate that is passed: baud(), or the adapter's usual one. */
    int effectiveBaud() const;
    int bitClockUs() const { return m_bitClockUs; }
    void setBitClockUs(int periodUs);
    bool option(TRunOption option) const { return m_options[std::size_t(option)]; }
    void setOption(TRunOption option, bool on);
    QString flashFile() const { return m_flashFile; }
    void setFlashFile(const QString& file);
    QString eepromFile() const { return m_eepromFile; }
    void setEepromFile(const QString& file);

    /**
     * Whether the bytes are a UPDI or TPI chip's named ones (OSCCFG ... LOCK, the lock last), as
     * loaded by loadFuseDefaults(); otherwise the classic four, low, high, extended and lock.
     */
    bool hasNamedFuses() const { return m_named; }
    /** The index of the named byte ("SYSCFG0"), -1 when the bytes have none by that name. */
    int namedIndex(const QString& name) const;
    /** The fuse and lock bytes: the classic four, or the named ones.*/
    int fuseByteCount() const { return int(m_bytes.size()); }
    const TFuseByteState& fuseByteState(int index) const { return m_bytes.at(std::size_t(index)); }
    bool bytePresent(int index) const { return fuseByteState(index).present; }
    bool bitPresent(int index, int bit) const { return fuseByteState(index).bits.at(std::size_t(bit)).present; }
    bool bitProgrammed(int index, int bit) const { return fuseByteState(index).bits.at(std::size_t(bit)).programmed; }
    /**
     * A byte's value: programmed bits 0, the others 1; a classic lock byte keeps bits 7..6 at 0,
     * and on the ATmega48/88/168 absent extended bits are 0. A named byte is its eight bits.
     */
    int fuseByte(int index) const;
    /** Sets a byte's bits from a value's low eight bits; absent bits stay unprogrammed. */
    void setFuseByte(int index, int value);
    /** A named byte's value: fuseByte(), or the lock key of the AVR Dx and Ex whole. */
    std::uint32_t namedValue(int index) const;
    /** Sets a named byte's value, a byte's low eight bits or the lock key whole. */
    void setNamedValue(int index, std::uint32_t value);
    /**
     * Takes a named byte a read brought back; fromChip: it counts as read from the chip, and a
     * lock key the same is then not written again (TNamedFuse::unchanged).
     */
    void takeNamedRead(int index, std::uint32_t value, bool fromChip);
    void setBitProgrammed(int index, int bit, bool programmed);
    /** Whether a byte is written and saved (a loaded fuse settings file may add or drop one). */
    void setBytePresent(int index, bool present);
    /** Whether the chip has a bit; an absent bit is unprogrammed, unnamed and not the user's to change. */
    void setBitPresent(int index, int bit, bool present);
    /**
     * Names, presence and factory values of the chosen chip's bytes, from its facts: the classic
     * four, or the named bytes of a UPDI or TPI chip. Nothing changes for no chip or a chip the
     * program has no facts for. True when they were loaded.
     */
    bool loadFuseDefaults();
    /** The bytes as a fuse settings file is written: the classic groups present, or the named bytes. */
    QString fuseFileText() const;
    /** Takes a classic fuse settings file's bytes: those it holds present with their values, the others absent. */
    void applyFuseFile(const std::array<std::optional<std::uint8_t>, FuseGroupCount>& bytes);
    /** The present named bytes as a fuse settings file holds them, with the chip's family. */
    TNamedFuseFile namedFuseFile() const;
    /**
     * Takes a named chip's fuse settings file: its bytes present with their values, the others
     * absent. Throws QeltaError, changing nothing, when the file was saved for another family of
     * chips or names a byte this chip does not have; shownPath names the file in the message.
     */
    void applyNamedFuseFile(const TNamedFuseFile& file, const QString& shownPath);
    /** The present bytes' values, the others left open. */
    TFuseBytes presentBytes() const;

    /**
     * The command line's settings as set up here, the chip and the adapter as avrdude is given
     * them (a fallback for none chosen); the program's folders and avrdude (appDir, dataDir,
     * avrdude) are the caller's to fill in.
     */
    TCommandOptions commandOptions() const;

    // An avr-gcc ELF as the FLASH image, with the chip's other memories in it.

    /**
     * Takes an avr-gcc ELF as the FLASH image. The path becomes the FLASH file; the ELF's fuse
     * and lock bytes (its .fuse and .lock sections) go into the fuse bytes as a loaded fuse
     * settings file's do: those the ELF has present with its values, the others absent. An ELF
     * with neither leaves the bytes as they are. Program then writes the flash from the ELF (with
     * its user row, .user_signatures, where it has one) and, while no EEPROM file is named, the
     * EEPROM from its .eeprom section; the fuse and lock bytes are written as the bytes here,
     * which the write guard sees.
     *
     * Throws QeltaError, changing nothing, when the file cannot be read, is no AVR ELF, was built
     * for another chip or does not fit the chosen one (CheckElfForChip); the message names the
     * file. Returns whether it brought fuse or lock bytes, the bytes the fuse editor's caption
     * then names the file for.
     */
    bool takeElfFlash(const QString& path);
    /** Whether the FLASH file is the ELF takeElfFlash took (setFlashFile to another path ends that). */
    bool flashIsElf() const;
    /**
     * Reads the FLASH file's ELF again and checks it against the chosen chip, changing nothing:
     * before Program, as the chip may have been changed since. Throws as takeElfFlash does;
     * nothing to check when the FLASH file is no ELF taken.
     */
    void checkElfFlash() const;
    /**
     * Whether the ELF taken was rebuilt (or replaced) since: its time or size changed. Program
     * then takes it again first, as its fuse bytes may have changed with it; the bytes here are
     * otherwise those of the file as it was taken.
     */
    bool elfFlashChanged() const;

signals:
    /** The chip, adapter, port, clock, an option or a file changed. */
    void changed();
    /** A byte's value changed (its bits were set). */
    void fuseChanged(int index);
    /** Names or presence of bytes and bits changed, values with them: a view rebuilds its boxes. */
    void fuseLayoutChanged();

private:
    template <class T>
    void set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

    /** A byte's bits as the byte arithmetic (FuseModel.h) takes them. */
    TFuseBits fuseBits(int index) const;

    QString m_part = QStringLiteral("m8");
    QString m_adapter = QStringLiteral("pony-stk200");
    QString m_portText = QStringLiteral("LPT1");
    QString m_serialPort;
    int m_baud = 0;
    int m_bitClockUs = 0;
    std::array<bool, RunOptionCount> m_options;
    QString m_flashFile;
    QString m_eepromFile;
    std::vector<TFuseByteState> m_bytes;
    bool m_named = false;
    QString m_elfFile; // the FLASH file when takeElfFlash took it
    bool m_elfEeprom = false; // and it has an EEPROM section
    bool m_elfUserRow = false; // and a user row
    QDateTime m_elfTime; // and the file's time and size then
    qint64 m_elfSize = -1;
};
