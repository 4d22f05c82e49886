// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/CommandLine.h"

#include <QList>
#include <QString>
#include <QStringList>

/**
 * What a file name looks like to avrdude on this system.
 *
 * avrdude for Windows takes its command line in the system's ANSI code page
 * (it has main, not wmain): a character outside that code page reaches it as
 * '?', and it cannot open the file. Elsewhere avrdude gets the name's bytes as
 * they are, and every name fits.
 */
class TFileNameSystem {
public:
    virtual ~TFileNameSystem() = default;

    /** Whether avrdude receives this name unchanged. */
    virtual bool fitsCommandLine(const QString& name) const = 0;

    /** Another name of the same existing file or folder (Windows' 8.3 short name), or empty. */
    virtual QString shortName(const QString& path) const = 0;

    /** This system's rules. */
    static const TFileNameSystem& native();
};

/**
 * Hands avrdude file names it can open, for one run.
 *
 * A name that fits the command line is passed as it is. For any other:
 * - a file avrdude reads is passed by its short name when that fits, else as
 *   a private copy under an ASCII name in the scratch folder, removed after
 *   the run;
 * - a file avrdude writes is passed as its folder's short name with its own
 *   name when that fits, else it is written to a private name in the scratch
 *   folder and moved to the user's name after the run.
 * The scratch folder itself is passed by its short name when it needs one.
 * The console still shows the user's names.
 */
class TAvrdudeFiles {
public:
    explicit TAvrdudeFiles(const TFileNameSystem& system = TFileNameSystem::native());
    ~TAvrdudeFiles();

    TAvrdudeFiles(const TAvrdudeFiles&) = delete;
    TAvrdudeFiles& operator=(const TAvrdudeFiles&) = delete;

    /**
     * The arguments to start avrdude with for this line. Private copies are
     * made in scratchDir (created when missing). Throws QeltaError naming the
     * file when a copy cannot be made; nothing is left behind then.
     */
    QStringList prepare(const TCommandLine& line, const QString& scratchDir);

    /**
     * After the run: private copies are removed and each file avrdude wrote
     * under a private name is moved to the user's name. Returns the reasons
     * of moves that failed (empty when all went well).
     */
    QStringList finish();

    /** Whether the last prepare() passed any file under another name than the user's. */
    bool renamed() const { return m_renamed; }

private:
    struct TPrivateFile {
        QString privatePath;
        QString userPath; // empty for a copy of a file avrdude reads
    };

    struct TScratchName {
        QString path; // where the program makes or finds the file
        QString passed; // the same file as avrdude is told it
    };
    TScratchName scratchName(const QString& scratchDir, const QString& userPath) const;

    const TFileNameSystem& m_system;
    QList<TPrivateFile> m_private;
    bool m_renamed = false;
};
