// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/**
 * Where the program keeps its files.
 *
 * The program's folder holds the companions (bin/, part/) and, for a copy in a
 * folder of the user's own, also config.ini and the files avrdude writes (the
 * images of Read, the read-back files) under bin/: such a copy is
 * self-contained, as it always was. An installed copy keeps each user's
 * config.ini in that user's configuration folder and the files avrdude writes
 * in the user's data folder, so nothing is written into the installed tree and
 * two users never share settings. A copy counts as installed when the user
 * cannot write its folder (C:\Program Files\QELTA, a folder root made), or
 * when it is laid out as the install rules lay it out (the program in
 * PREFIX/lib/qelta, its part descriptions in PREFIX/share/qelta/part): then
 * even root, who may write anywhere, keeps its files in its own folders. Its
 * starting values, until the user has a config.ini, are the administrators'
 * qelta/config.ini in the system's configuration folders (/etc/xdg on Linux,
 * XDG_CONFIG_DIRS); a config.ini in the program's folder is not read.
 *
 * Which kind of copy it is, is decided once, when the window is built, with
 * one access check and two look-ups; there is no scan.
 */
class TAppPaths {
public:
    /**
     * The places for the program's folder appDir: the folder is checked once
     * for writing and for the installed layout; the user's folders are the
     * "qelta" folders in the platform's configuration and data locations, the
     * administrators' the "qelta" folders in the other configuration
     * locations (QStandardPaths).
     */
    static TAppPaths ForProgramFolder(const QString& appDir);

    /**
     * Explicit places; the folders may end with a separator or not.
     * appDirWritable: the copy keeps its files in its own folder (the other
     * folders are then not used). partDir: where the part descriptions are,
     * empty for appDir's part/. sharedConfigDirs: the administrators' folders
     * whose config.ini gives an installed copy's starting values, first found
     * first.
     */
    TAppPaths(const QString& appDir, bool appDirWritable, const QString& userConfigDir, const QString& userDataDir,
        const QString& partDir = QString(), const QStringList& sharedConfigDirs = QStringList());

    /** The program's folder, ending with the native separator (GetAppDir). */
    const QString& appDir() const { return m_appDir; }
    /** Whether the program keeps config.ini and avrdude's files in its own folder (a self-contained copy). */
    bool appDirWritable() const { return m_appDirWritable; }

    /** The folder of the part descriptions, ending with the native separator. */
    const QString& partDir() const { return m_partDir; }

    /** The config.ini the settings are saved to. */
    QString settingsPath() const;

    /**
     * The config.ini the settings are loaded from: the one they are saved to,
     * or, for an installed copy while the user has none yet, the first
     * administrators' one that exists. When neither exists, the one they are
     * saved to (a first start).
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
    QString m_partDir;
    QStringList m_sharedConfigDirs; // each ends with the native separator
};

/**
 * The shared folder of a copy laid out as the install rules lay it out
 * (PREFIX/lib/qelta/ for the program, PREFIX/share/qelta/part/ for the part
 * descriptions), ending with the native separator; empty for any other
 * layout, such as the build folder with part/ beside the program.
 */
QString InstalledDataFolder(const QString& appDir);

/**
 * Whether this user may create files in the folder. One access check of the
 * folder itself (access(W_OK) on Unix; on Windows the folder's NTFS
 * permissions for this user, since the read-only attribute Qt looks at by
 * default says nothing about folders).
 */
bool IsFolderWritable(const QString& folder);

/** Creates a folder and any missing parents; an empty string on success, else the system's reason. */
QString CreateFolder(const QString& path);
