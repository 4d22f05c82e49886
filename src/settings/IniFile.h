// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

/**
 * A plain INI file read and written the way Windows' profile functions do it,
 * so that "config.ini" stays exchangeable with the Windows build and with
 * people editing it by hand.
 *
 * Qt's QSettings is not used on purpose: its INI dialect treats backslashes as
 * escapes and commas as list separators and quotes values on write, so
 * "flash=C:\avr\main.hex" or a file name with a comma would not read back as
 * written, and it rewrites the whole file (comments and layout are lost).
 *
 * Rules:
 * - "[Name]" starts a section; section and key names match case-insensitively.
 * - A key line is "key=value": the key is the text before the first "=", the
 *   value the text after it, both trimmed of surrounding blanks. A value
 *   enclosed in one pair of matching double or single quotes loses them on
 *   read, as with Windows; on write a value that would otherwise not read back
 *   unchanged (surrounding blanks, surrounding quotes) is put in double quotes.
 * - Lines starting with ";" or "#" are comments; blank lines, comments and
 *   other lines without "=" are kept but carry no value.
 * - Duplicate sections and keys: the first matching key line, searching the
 *   sections of that name in file order, is the one read and the one replaced.
 *   A missing key is added after the last key line of the first section of
 *   that name; a missing section is added at the end of the file.
 * - Every line the program does not change is written back byte for byte,
 *   including its line ending. Writing a key the value it already reads as
 *   changes nothing, so bytes that are not text in the local encoding
 *   survive. Lines the program adds use the line ending the file already
 *   uses, or CR LF on Windows and LF elsewhere for a new file.
 * - Text is in the local 8-bit encoding (the ANSI code page on Windows, UTF-8
 *   on Linux), or in UTF-8 when the file starts with a UTF-8 byte order mark.
 *   A file whose encoding cannot hold a text written to it (a file name
 *   outside the ANSI code page) is turned into UTF-8 with a byte order mark.
 * - A file larger than MaxFileSize is not parsed: it reads as empty and save()
 *   refuses to replace it, so a file that is not really our settings file is
 *   never lost.
 */
class TIniFile {
    Q_DECLARE_TR_FUNCTIONS(TIniFile)

public:
    /** Files above this size are left alone (see the class comment). */
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    /**
     * Loads the file; a missing file is an empty one. Throws QeltaError when an
     * existing file (or a folder in its place) cannot be read.
     */
    explicit TIniFile(QString path);

    const QString& fileName() const { return m_path; }

    /**
     * Saves go to another file from now on, written whole as if it did not
     * exist yet: settings shipped read-only with an installed copy are read
     * from there and saved as the user's own file.
     */
    void setFileName(const QString& path);

    /** Whether the section holds the key. */
    bool hasKey(const QString& section, const QString& key) const;

    /** The value of the key, or def when the section or key is missing. */
    QString readString(const QString& section, const QString& key, const QString& def) const;

    /** The value read as an integer (decimal, "$" or "0x" hex); def when missing or not a number. */
    int readInteger(const QString& section, const QString& key, int def) const;

    /**
     * Sets the key's value in memory; save() writes it. Throws QeltaError for a
     * value with a line break (it would split into lines of its own) and for
     * section or key names the file format cannot hold.
     */
    void writeString(const QString& section, const QString& key, const QString& value);

    /** Writes the integer in decimal. */
    void writeInteger(const QString& section, const QString& key, int value);

    /**
     * Writes the file when its content changed, through a temporary file that
     * replaces it only once fully written. Throws QeltaError with the file name
     * and the reason on failure; the file on disk is then unchanged.
     */
    void save();

    /** One line of the file as it reads. */
    struct TEntry {
        enum Kind {
            Blank, // empty, or a comment
            Section, // "[name]"
            Key, // "name=value"
            Other, // none of these
        };
        Kind kind = Blank;
        QString name; // the section's or the key's, as written
        QString value; // a key's value as readString() gives it
        int line = 0; // from 1
    };

    /** Every line of the file in order, for a reader that checks a whole file (a production job). */
    QList<TEntry> entries() const;

    /**
     * Whether a settings file without a byte order mark is UTF-8: it holds bytes above 127 and
     * all of them form valid UTF-8. Such a file (Notepad saves so) is read and written as UTF-8;
     * any other is in the local 8-bit encoding (the ANSI code page on Windows).
     */
    static bool LooksLikeUtf8(const QByteArray& data);

private:
    struct Line {
        QByteArray text; // without the line ending
        QByteArray eol; // "\r\n", "\n" or empty for a last line without one
    };

    struct Location {
        int keyLine = -1; // the key's line, -1 when missing
        int insertAt = -1; // where a missing key goes, -1 when the section is missing
    };

    Location locate(const QString& section, const QString& key) const;
    QByteArray content() const;
    void convertToUtf8();

    QString m_path;
    QByteArray m_bom;
    bool m_utf8 = false; // a byte order mark, or a file LooksLikeUtf8
    QList<Line> m_lines;
    QByteArray m_eol;
    QByteArray m_saved; // the content as it is on disk, to skip needless writes
    bool m_tooLarge = false;
};
