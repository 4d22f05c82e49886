// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/**
 * Where the program keeps its files.
 *
 * The program's folder holds the companions (bin/, part/) and, as long as the
 * user may write there, also config.ini and the files avrdude writes (the
 * images of Read, the read-back files) under bin/: a copy in a folder of the
 * user's own is self-contained, as it always was. An installed copy (a folder
 * the user cannot write, such as /usr/lib/qelta or C:\Program Files\QELTA)
 * keeps each user's config.ini in that user's configuration folder and the
 * files avrdude writes in the user's data folder, so nothing is written into
 * the installed tree and two users never share settings. A config.ini shipped
 * in such a folder gives the starting values until the user has one.
 *
 * Whether the folder is writable is decided once, when the window is built,
 * with one access check; there is no scan.
 */
class TAppPaths {
public:
    /**
     * The places for the program's folder appDir: the folder is checked once
     * for writing; the user's folders are the "qelta" folders in the
     * platform's configuration and data locations (QStandardPaths).
     */
    static TAppPaths ForProgramFolder(const QString& appDir);

    /** Explicit places; the folders may end with a separator or not. */
    TAppPaths(const QString& appDir, bool appDirWritable, const QString& userConfigDir, const QString& userDataDir);

    /** The program's folder, ending with the native separator (GetAppDir). */
    const QString& appDir() const { return m_appDir; }
    bool appDirWritable() const { return m_appDirWritable; }

    /** The config.ini the settings are saved to. */
    QString settingsPath() const;

    /**
     * The config.ini the settings are loaded from: the one they are saved to,
     * or, while the user has none yet, the one shipped in a read-only program
     * folder.
     */
    QString settingsSourcePath() const;

    /**
     * The folder avrdude writes the images of Read and the read-back files in,
     * and Verify reads the images from, ending with the native separator: the
     * program folder's bin/, or the user's data folder.
     */
    const QString& dataDir() const { return m_dataDir; }

    /**
     * Creates the user's configuration folder before a save; throws QeltaError
     * naming the folder and the reason. Nothing to do for a writable program folder.
     */
    void createSettingsFolder() const;

    /**
     * Creates the user's data folder before avrdude writes there; throws
     * QeltaError naming the folder and the reason. A writable program folder's
     * bin/ is left as it is.
     */
    void createDataFolder() const;

private:
    QString m_appDir;
    bool m_appDirWritable;
    QString m_configDir; // ends with the native separator
    QString m_dataDir;
};

/**
 * Whether this user may create files in the folder. One access check of the
 * folder itself (access(W_OK) on Unix; on Windows the folder's NTFS
 * permissions for this user, since the read-only attribute Qt looks at by
 * default says nothing about folders).
 */
bool IsFolderWritable(const QString& folder);

/** Creates a folder and any missing parents; an empty string on success, else the system's reason. */
QString CreateFolder(const QString& path);
