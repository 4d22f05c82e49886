// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's session: the setup and the chip operation under it, and what the program
// has learnt from the runs so far. No widget in it; the window shows it and tests drive it.

#include "base/AppPaths.h"
#include "base/SerialPorts.h"
#include "base/UsbDevices.h"
#include "fuses/FuseWriteGuard.h"
#include "operations/ChipOperation.h"
#include "operations/CommandLine.h"
#include "operations/OperationKind.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TAvrdudePartProbe;
class TAvrdudeProgrammerProbe;
class TAvrdudeVersionProbe;
struct TDeviceFacts;
class TSetupModel;
struct TFuseReadback;

/**
 * The questions a session asks the user. The window answers them with message boxes; tests
 * answer them with what the case needs and read what was asked.
 */
class TSessionQuestions {
public:
    enum TQuestion {
        sqFuseWrite, // a write that can lock a serial programmer out of the chip
        sqSlowerClock, // the chip did not answer: retry at a slower programming clock
        sqSelectChip, // the chip on the adapter is another one: select it
        sqReadSignature, // avrdude named no chip: read the signature to find it
        sqEraseLocked, // an erase of a chip a run found locked: it takes everything with it
        sqUnlockByErase, // a run found the chip locked: erase it to unlock it
    };

    virtual ~TSessionQuestions() = default;

    /** Asks the question in text (the interface language); true when the user said yes. */
    virtual bool ask(TQuestion question, const QString& text) = 0;
};

/** One item of the port list: what it shows, and the port avrdude is given for it (serial adapters). */
struct TPortListItem {
    QString text;
    QString port;
};

/** The port list for the adapter set up, and the baud rate beside it. */
struct TPortList {
    bool serial = false; // the serial ports there are, with a baud rate instead of a programming clock
    bool usb = false; // a USB adapter: a serial number may be typed in
    bool other = false; // an adapter avrdude knows and the program does not
    QList<TPortListItem> items;
    int current = -1; // the item chosen, -1 for none
    QString editText; // a USB adapter's serial number, typed in before; empty otherwise
    int baud = 0; // serial: the baud rate shown
};

/** What the window is to run again after a run's end, on the user's yes. */
struct TRunAgain {
    TOperationKind kind = TOperationKind::opProgram;
    bool throughButton = true; // as its button runs it (the file checks, the erase question), or as it is
    // A whole-chip run's image file: the run again is that whole-chip run (startChipImage), of
    // the same kind (a write for opProgram), not a button's.
    QString chipImage;
};

/**
 * One user's work with the program: the setup model, the chip operation every button starts,
 * the write guard fed from what reads brought back, the avrdude version probe, and what runs
 * have taught it (the chip found locked, the first start's choice of adapter). It decides what to
 * ask and when, through TSessionQuestions; the window binds its controls to the model and shows
 * the lines the session gives (output()).
 */
class TSession : public QObject {
    Q_OBJECT

public:
    /** A session over these places; avrdude is the program's own (bin/avrdude) until setAvrdude(). */
    TSession(const TAppPaths& paths, TSessionQuestions* questions, QObject* parent = nullptr);
    ~TSession() override;

    TSetupModel& model() const { return *m_model; }
    TChipOperation& operation() const { return *m_operation; }
    TAvrdudeVersionProbe& versionProbe() const { return *m_versionProbe; }
    /**
     * Asks avrdude which parts it knows each time the version probe has asked it (at start, and
     * when the file changed): the parts the device table lacks then join the device list
     * (SetAvrdudeParts, avrdudePartsKnown()).
     */
    TAvrdudePartProbe& partProbe() const { return *m_partProbe; }
    /** Asks avrdude for its programmers (the first start, "another programmer"); null until needed. */
    TAvrdudeProgrammerProbe* programmerProbe() const { return m_programmerProbe; }
    const TAppPaths& paths() const { return m_paths; }
    /** Bytes read from the chip since start, and the write question built on them. */
    const TFuseWriteGuard& fuseGuard() const { return m_fuseGuard; }

    /** The avrdude every run starts (bin/avrdude, or the one config.ini names). */
    QString avrdude() const { return m_avrdude; }
    /**
     * Sets the avrdude; the parts it knew at the last start join the device list at once when it
     * is the same file still (KnownPartsFile), until it has been asked again.
     */
    void setAvrdude(const QString& avrdude);
    /** Where the parts an avrdude knows are kept between starts, with what identifies that avrdude. */
    static QString KnownPartsFile(const TAppPaths& paths);
    /** Where the port list takes the serial ports from: ListSerialPorts(), unless a test sets another. */
    void setSerialPortSource(std::function<QList<TSerialPort>()> source) { m_serialPorts = std::move(source); }

    /** The command line's settings as set up, with the program's folders and avrdude. */
    TCommandOptions commandOptions() const;
    /** The same for a run of this kind: a fuse write passes "-u" for an avrdude before 7.0. */
    TCommandOptions runOptions(TOperationKind kind) const;

    /** The chip the user chose, its fuse bytes from its facts; true when the facts were loaded. */
    bool choosePart(const QString& part);
    /** The adapter the user chose from the list; its port and baud rate start afresh. */
    void chooseAdapter(const QString& adapter);

    /**
     * Asks before a run that would write a setting that can lock a serial programmer out of the
     * chip; true when the run may start (nothing to ask, or the user said yes). On a part only
     * avrdude knows every byte the run writes is asked about, since the program cannot tell what
     * it does; only the bytes that differ from what was last read from the chip are written.
     */
    bool confirmFuseWrite(TOperationKind kind);
    /** Asks before an erase of a chip a run found locked; true when it may start. */
    bool confirmErase();
    /**
     * Starts a run of this kind, asking the write question first; false when the user said no
     * (nothing started). Throws TAvrdudeStartError when avrdude cannot be started, QeltaError
     * when a run is still going.
     */
    bool start(TOperationKind kind);
    /** The hints for an avrdude that could not be started: where it was looked for. */
    QStringList startFailureHints() const;

    /**
     * Starts a whole-chip run, one file per memory (BuildMemoryFilesLine), judged as a Read or a
     * Program run: a read of every memory into its file (the files are removed first, so that none
     * left from an earlier run passes for this one's), or a write of every memory from its file.
     * A write first asks about the fuse and lock bytes it writes, as Program does about the bytes
     * set up: bytes are a classic chip's by group, named a UPDI or TPI chip's by name. False when
     * the user said no (nothing started). Throws as start() does, QeltaError when a file cannot
     * be removed.
     */
    bool startMemoryFiles(const std::vector<TMemoryFile>& files, bool write, const TFuseBytes& bytes = {},
        const TFuseWriteGuard::TNamedBytes& named = {});

    /**
     * The facts of the chip set up, for a whole-chip run. Throws QeltaError when no chip is chosen
     * or the program has no memory facts for it: the window asks before it shows a file dialog.
     */
    const TDeviceFacts& chipImageFacts() const;
    /**
     * Starts a whole-chip run with the chip image file fileName: a read of every memory the chip
     * has, which finishRun() saves into the file once it passed, or a write of every memory the
     * image holds (TChipImage::writeMemoryFiles), the file read whole and checked first against
     * the chip and the write question asked about its own fuse and lock bytes. False when the user
     * said no (nothing started). Throws QeltaError (no chip facts, an image of another chip or one
     * that cannot be read), and as startMemoryFiles() does.
     */
    bool startChipImage(const QString& fileName, bool write);

    /**
     * The FLASH file was named (typed, dropped, browsed or remembered): an avr-gcc ELF not yet
     * taken is taken whole (TSetupModel::takeElfFlash), its fuse and lock bytes the model's from
     * then on (flashElfTaken()) and said in words in the console. Any other file is the model's FLASH file as it is. Throws
     * QeltaError, changing nothing, for an ELF the chosen chip cannot take.
     */
    void takeFlashFile();

    /**
     * Applies a fuse settings file to the model (a UPDI or TPI chip's named bytes for such a chip).
     * The whole file is read and checked first: one that is not a fuse settings file, or holds a
     * value that is no byte anywhere, throws QeltaError and changes nothing.
     */
    void loadFuseFile(const QString& fileName);
    /**
     * Whether the fuse settings file the editor named at the last close is loaded at start: not
     * when it was moved or deleted since (it is quietly forgotten), nor an ELF, whose bytes came
     * with the FLASH file when it still is the FLASH file.
     */
    static bool LoadsRememberedFuseFile(const QString& fileName);

    /**
     * The end of the run that just finished: the console lines (files not put in place, the
     * bytes a read brought back, the hints, the signature found), the chip found locked or
     * unlocked, the chip found on the adapter selected, and the follow-up question. A passed
     * whole-chip read is saved into its image file (written whole or not at all) and said in the
     * console. Returns what to run again when the user said yes to a retry; a retry of a whole-chip
     * run names its image (TRunAgain::chipImage). Throws QeltaError after the hints when a
     * read-back file could not be read (then nothing is asked), and when the image cannot be saved.
     */
    std::optional<TRunAgain> finishRun();
    /**
     * Applies the fuse and lock bytes a read left behind to the model (while it holds the chip
     * read), feeds the write guard, and says in words what the chip holds.
     */
    void applyFuseReadback(const TFuseReadback& readback);
    /** The chip (avrdude's part) a run found locked; empty for none. */
    QString lockedPart() const { return m_lockedPart; }

    /**
     * Text typed into a USB adapter's port box: a serial number ("usb:…" or without) names the
     * adapter, anything else means the first of its kind. Returns what the box shows then.
     */
    QString typeUsbPort(const QString& text, const QString& usbItem);
    /**
     * A port chosen from the list (a serial adapter's, or an adapter only avrdude knows); false
     * for the parallel ports, which follow the text alone.
     */
    bool choosePort(const QString& port, const QString& text);
    /** The baud rate chosen; the adapter's usual one is remembered as none, so that it follows the adapter. */
    void chooseBaud(int baud);
    /** The port list for the adapter set up; the model takes the port chosen in it. */
    TPortList fillPortList();
    /** The console's line for a remembered serial port that is not there; empty when all is well. */
    QString missingSerialPortMessage() const;

    /** Whether no config.ini was found at start: the adapter may then be chosen for the user. */
    void setFirstStart(bool firstStart) { m_firstStart = firstStart; }
    bool isFirstStart() const { return m_firstStart; }
    /**
     * At the very first start: a plugged adapter of the list is taken at once (adapterChosen()).
     * With none plugged, where no parallel port can work (64-bit Windows) USBasp is taken at once;
     * elsewhere avrdude is asked in the background which programmers it knows, and USBasp is taken
     * when it lists no parallel-port "pony-stk200", unless the user chose an adapter or started a
     * run before it answered.
     */
    void chooseStartingProgrammer();
    /**
     * The programmers avrdude knows, for "another programmer": nullopt while avrdude is still
     * asked (otherProgrammersKnown() follows), an empty list when it listed none.
     */
    std::optional<QStringList> otherProgrammers();
    /** Takes an adapter chosen from otherProgrammers(): only an id avrdude listed counts. */
    void chooseOtherProgrammer(const QString& chosen, const QStringList& programmers);
    // ---- What is plugged in: the adapter list's marks, the first start's adapter, the console's word
    // on a plugged adapter that cannot be used.

    /**
     * Where the plugged USB devices are read from (ListUsbDevices(), unless a test sets another),
     * and the system they are judged for (TPluggedSystem::Current() unless set).
     */
    void setPluggedSource(std::function<QList<TUsbDevice>()> source, const TPluggedSystem& system);
    /**
     * Reads what is plugged in now (at start, and as the adapter list opens). Each plugged device
     * that cannot be used is said in the console (output()) with its fix, unless the same was said
     * at the last reading.
     */
    void refreshPlugged();
    /** The plugged devices as last read. */
    const QList<TPluggedAdapter>& plugged() const { return m_plugged; }
    /** Whether an adapter of the list (by its id) was plugged in at the last reading. */
    bool isPlugged(const QString& adapter) const;

    /** The window closes: nothing is chosen for the user any more. */
    void close() { m_closing = true; }
    bool isClosing() const { return m_closing; }

signals:
    /** A line for the console. */
    void output(const QString& line);
    /**
     * The model took the ELF at path as the FLASH image; fuseBytes: it brought fuse or lock
     * bytes, which the fuse editor now holds as a loaded fuse settings file's.
     */
    void flashElfTaken(const QString& path, bool fuseBytes);
    /** The session chose the chip (the one found on the adapter): the view follows the model. */
    void partChosen();
    /** The session chose the adapter (the first start's): the view follows the model. */
    void adapterChosen();
    /** avrdude has listed its programmers after otherProgrammers() was asked for them. */
    void otherProgrammersKnown();
    /** avrdude said which parts it knows: AvrdudeOnlyDevices() holds the ones the table lacks. */
    void avrdudePartsKnown();

private:
    void startingProgrammerProbed();
    void prepareFlashElf();
    void takeElf(const QString& path);
    void ensureProgrammerProbe();
    void learnFromRun(const TChipVerdict& verdict);
    void saveChipImage(const QString& fileName);
    std::optional<TRunAgain> followUp(const TChipVerdict& verdict);
    void applyNamedFuseReadback(const TFuseReadback& readback);
    void fillSerialPortList(TPortList& list);
    void takeStartingAdapter(const QString& adapter);
    TCommandOptions withRawBytesAsRead(TCommandOptions options, TOperationKind kind) const;
    void loadKnownParts();
    void keepKnownParts(const QString& tool) const;

    TAppPaths m_paths;
    TSessionQuestions* m_questions;
    TSetupModel* m_model;
    TChipOperation* m_operation;
    TAvrdudeVersionProbe* m_versionProbe;
    TAvrdudePartProbe* m_partProbe;
    QString m_partsTool; // the avrdude the part probe asks
    TAvrdudeProgrammerProbe* m_programmerProbe = nullptr;
    TFuseWriteGuard m_fuseGuard;
    QString m_avrdude;
    std::function<QList<TSerialPort>()> m_serialPorts = ListSerialPorts;
    QString m_lockedPart;
    // The image file of the whole-chip run going on, until its end; empty for a button's run.
    QString m_chipImageFile;
    bool m_firstStart = false;
    // The user has picked an adapter or started a run since start: the starting choice stays theirs.
    bool m_adapterTouched = false;
    // "Another avrdude programmer…" was chosen before avrdude's list was known: ask once it is.
    bool m_otherProgrammerWanted = false;
    bool m_closing = false;

    // What is plugged in.
    std::function<QList<TUsbDevice>()> m_usbDevices = ListUsbDevices;
    TPluggedSystem m_pluggedSystem = TPluggedSystem::Current();
    QList<TPluggedAdapter> m_plugged;
    bool m_pluggedRead = false;
    QStringList m_pluggedProblemsSaid; // the console's last lines on plugged devices that cannot be used
};
