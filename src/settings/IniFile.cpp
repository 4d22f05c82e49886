// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/IntegerText.h"
#include "base/SafeFile.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");
// Shared line endings: a big file of short lines then costs no allocation per ending.
const QByteArray CrLf("\r\n");
const QByteArray Lf("\n");

#ifdef Q_OS_WIN
const QByteArray& NewFileEol = CrLf;
#else
const QByteArray& NewFileEol = Lf;
#endif

enum class LineKind { Other, Blank, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name; // section or key name
    QString value; // key lines only, trimmed, quotes not yet removed
};

QString Decode(const QByteArray& raw, bool utf8) { return utf8 ? QString::fromUtf8(raw) : QString::fromLocal8Bit(raw); }

// Whether the text survives the local 8-bit encoding (always where that is UTF-8).
// The decoder drops a byte order mark at the start of what it is given, so the
// text is checked behind a letter: a value that begins with U+FEFF fits too.
bool FitsLocal8Bit(const QString& text)
{
    const QString probe = QLatin1Char('x') + text;
    return QString::fromLocal8Bit(probe.toLocal8Bit()) == probe;
}

ParsedLine ParseLine(const QByteArray& raw, bool utf8)
{
    ParsedLine parsed;
    // Most lines of a large or binary file are neither section nor key lines;
    // skip decoding them.
    if (!raw.contains('[') && !raw.contains('=')) {
        if (raw.trimmed().isEmpty() || raw.trimmed().startsWith(';') || raw.trimmed().startsWith('#'))
            parsed.kind = LineKind::Blank;
        return parsed;
    }
    const QString text = Decode(raw, utf8).trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#'))) {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close >= 0) {
            parsed.kind = LineKind::Section;
            parsed.name = text.mid(1, close - 1).trimmed();
        }
        return parsed;
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        parsed.kind = LineKind::Key;
        parsed.name = text.left(equals).trimmed();
        parsed.value = text.mid(equals + 1).trimmed();
    }
    return parsed;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool IsQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

bool HasSurroundingQuotes(const QString& value)
{
    return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

bool HasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

TIniFile::TIniFile(QString path)
    : m_path(std::move(path))
    , m_eol(NewFileEol)
{
    const TFileRead file = ReadRegularFile(m_path, MaxFileSize);
    switch (file.status) {
    case TFileReadStatus::Missing:
        return;
    case TFileReadStatus::NotRegular:
        // A folder, a pipe or a device could block or never end while being
        // read; it is not a settings file.
        throw QeltaError(tr("无法读取设置文件“%1”：它不是普通文件").arg(Native(m_path)));
    case TFileReadStatus::Failed:
        throw QeltaError(tr("无法读取设置文件“%1”：%2").arg(Native(m_path), file.error));
    case TFileReadStatus::Ok:
        break;
    }
    if (!file.complete) {
        m_tooLarge = true;
        return;
    }
    const QByteArray& data = file.data;

    m_saved = data;
    qsizetype pos = 0;
    if (data.startsWith(Bom)) {
        m_bom = Bom;
        pos = Bom.size();
    }
    m_utf8 = !m_bom.isEmpty() || LooksLikeUtf8(data);
    bool eolSeen = false;
    while (pos < data.size()) {
        Line line;
        const qsizetype newline = data.indexOf('\n', pos);
        if (newline < 0) {
            line.text = data.mid(pos);
            pos = data.size();
        } else {
            const bool crlf = newline > pos && data.at(newline - 1) == '\r';
            line.text = data.mid(pos, newline - pos - (crlf ? 1 : 0));
            line.eol = crlf ? CrLf : Lf;
            pos = newline + 1;
            if (!eolSeen) {
                m_eol = line.eol;
                eolSeen = true;
            }
        }
        m_lines.append(line);
    }
}

void TIniFile::setFileName(const QString& path)
{
    m_path = path;
    m_saved.clear();
}

TIniFile::Location TIniFile::locate(const QString& section, const QString& key) const
{
    Location location;
    bool inMatching = false; // inside any section of that name
    bool inFirst = false; // inside the first section of that name
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const ParsedLine parsed = ParseLine(m_lines.at(i).text, m_utf8);
        if (parsed.kind == LineKind::Section) {
            inMatching = SameName(parsed.name, section);
            inFirst = inMatching && location.insertAt < 0;
            if (inFirst)
                location.insertAt = int(i) + 1;
        } else if (parsed.kind == LineKind::Key && inMatching) {
            if (SameName(parsed.name, key)) {
                location.keyLine = int(i);
                return location;
            }
            if (inFirst)
                location.insertAt = int(i) + 1;
        }
    }
    return location;
}

QList<TIniFile::TEntry> TIniFile::entries() const
{
    QList<TEntry> result;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const ParsedLine parsed = ParseLine(m_lines.at(i).text, m_utf8);
        TEntry entry;
        entry.line = int(i) + 1;
        entry.name = parsed.name;
        switch (parsed.kind) {
        case LineKind::Blank:
            entry.kind = TEntry::Blank;
            break;
        case LineKind::Section:
            entry.kind = TEntry::Section;
            break;
        case LineKind::Key:
            entry.kind = TEntry::Key;
            entry.value = HasSurroundingQuotes(parsed.value) ? parsed.value.mid(1, parsed.value.size() - 2) : parsed.value;
            break;
        case LineKind::Other:
            entry.kind = TEntry::Other;
            break;
        }
        result << entry;
    }
    return result;
}

bool TIniFile::hasKey(const QString& section, const QString& key) const { return locate(section, key).keyLine >= 0; }

QString TIniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Location location = locate(section, key);
    if (location.keyLine < 0)
        return def;
    QString value = ParseLine(m_lines.at(location.keyLine).text, m_utf8).value;
    if (HasSurroundingQuotes(value))
        value = value.mid(1, value.size() - 2);
    return value;
}

int TIniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const Location location = locate(section, key);
    if (location.keyLine < 0)
        return def;
    return StrToIntDef(readString(section, key, QString()), def);
}

void TIniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Names are read back trimmed, and a line starting with "[", ";" or "#" is
    // a section or a comment: only names that read back as themselves are taken.
    const auto readsBack
        = [](const QString& name) { return !name.isEmpty() && name == name.trimmed() && !HasLineBreak(name); };
    if (!readsBack(section) || section.contains(QLatin1Char(']')))
        throw QeltaError(tr("“%1”不能用作“%2”中的节名").arg(section, Native(m_path)));
    if (!readsBack(key) || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('['))
        || key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('#')))
        throw QeltaError(tr("“%1”不能用作“%2”中的键名").arg(key, Native(m_path)));
    // A line break would turn the rest of the value into lines of their own
    // (even new keys), so such a value is refused rather than stored broken.
    if (HasLineBreak(value))
        throw QeltaError(tr("“%1”的值含有换行，无法保存在“%2”中").arg(key, Native(m_path)));

    // Reading trims blanks and drops one pair of surrounding quotes; an extra
    // pair of double quotes keeps such a value as it is.
    const bool quote = value != value.trimmed() || HasSurroundingQuotes(value);

    // A value the program did not change keeps the bytes it was read from.
    // Decoding is lossy for bytes that are not text in the local encoding (a
    // path in GBK read on a UTF-8 system), so encoding the value again would
    // lose the file name the user stored.
    if (locate(section, key).keyLine >= 0 && value == readString(section, key, QString()))
        return;
    // A text the local encoding cannot hold (on Windows, a file name outside
    // the ANSI code page) turns the file into UTF-8 with a byte order mark
    // rather than being stored with '?' in its place.
    if (!m_utf8 && !(FitsLocal8Bit(value) && FitsLocal8Bit(key) && FitsLocal8Bit(section)))
        convertToUtf8();
    const bool utf8 = m_utf8;
    const QString quoted = quote ? QLatin1String("\"") + value + QLatin1String("\"") : value;
    const QByteArray encoded = utf8 ? quoted.toUtf8() : quoted.toLocal8Bit();

    const Location location = locate(section, key);
    if (location.keyLine >= 0) {
        // Keep the key as spelt in the file and the blanks around "=".
        // Searching the raw bytes is safe: "=" never occurs inside a multibyte
        // character of the local 8-bit encodings.
        QByteArray& text = m_lines[location.keyLine].text;
        qsizetype valueStart = text.indexOf('=') + 1;
        while (valueStart < text.size() && (text.at(valueStart) == ' ' || text.at(valueStart) == '\t'))
            ++valueStart;
        text = text.left(valueStart) + encoded;
        return;
    }

    const QByteArray keyLine = (utf8 ? key.toUtf8() : key.toLocal8Bit()) + '=' + encoded;
    if (location.insertAt >= 0) {
        Line& previous = m_lines[location.insertAt - 1];
        if (previous.eol.isEmpty())
            previous.eol = m_eol;
        m_lines.insert(location.insertAt, Line { keyLine, m_eol });
        return;
    }

    if (!m_lines.isEmpty()) {
        Line& last = m_lines.last();
        if (last.eol.isEmpty())
            last.eol = m_eol;
        if (!last.text.trimmed().isEmpty())
            m_lines.append(Line { QByteArray(), m_eol });
    }
    m_lines.append(Line { '[' + (utf8 ? section.toUtf8() : section.toLocal8Bit()) + ']', m_eol });
    m_lines.append(Line { keyLine, m_eol });
}

void TIniFile::convertToUtf8()
{
    for (Line& line : m_lines)
        line.text = QString::fromLocal8Bit(line.text).toUtf8();
    m_bom = Bom;
    m_utf8 = true;
}

bool TIniFile::LooksLikeUtf8(const QByteArray& data)
{
    if (std::all_of(data.cbegin(), data.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false; // ASCII is the same in either encoding
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(data); // decoding is what finds an error
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

void TIniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

QByteArray TIniFile::content() const
{
    QByteArray data = m_bom;
    for (const Line& line : m_lines) {
        data += line.text;
        data += line.eol;
    }
    return data;
}

void TIniFile::save()
{
    if (m_tooLarge)
        throw QeltaError(tr("设置没有保存：“%1”大于 %2 KiB，没有改动它").arg(Native(m_path)).arg(MaxFileSize / 1024));
    const QByteArray data = content();
    if (data == m_saved)
        return;

    const QString reason = WriteFileAtomically(m_path, data);
    if (!reason.isEmpty())
        throw QeltaError(tr("无法保存设置文件“%1”：%2").arg(Native(m_path), reason));
    m_saved = data;
}
