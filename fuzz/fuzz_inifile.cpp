// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as the settings file, reads keys, writes keys, saves,
// loads again. Values written read back identically (before and after the
// save), keys not written keep their values, lines the program did not touch
// are kept byte for byte, and saving an unchanged file changes nothing.
//
// Input: the file's bytes, optionally followed by Separator and bytes that
// choose the writes. Without a separator the program's own keys are written,
// so that a plain settings file is a useful seed.

#include "FuzzSupport.h"
#include "base/Error.h"
#include "base/IntegerText.h"
#include "settings/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace {

const QByteArray Separator("\n\0OPS\0", 6);

struct Entry {
    QString section;
    QString key;
    QString value;
};

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

/** The value the file holds for the key, or nullopt when it has none. */
std::optional<QString> Read(const TIniFile& ini, const QString& section, const QString& key)
{
    // Two different defaults tell a missing key from one holding the default.
    const QString a = ini.readString(section, key, QStringLiteral("\x01missing-a"));
    const QString b = ini.readString(section, key, QStringLiteral("\x01missing-b"));
    if (a != b)
        return std::nullopt;
    return a;
}

void CheckInteger(const TIniFile& ini, const QString& section, const QString& key)
{
    const std::optional<QString> text = Read(ini, section, key);
    for (const int def : { 0, -7 }) {
        const int expected = text ? StrToIntDef(*text, def) : def;
        FUZZ_CHECK(ini.readInteger(section, key, def) == expected,
            QStringLiteral("readInteger [%1] %2 disagrees with readString").arg(section, key));
    }
}

QString Describe(const Entry& e) { return QStringLiteral("[%1] \"%2\" = \"%3\"").arg(e.section, e.key, e.value); }

struct RawLine {
    QByteArray text;
    QByteArray eol;
};

QList<RawLine> SplitLines(QByteArray data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QList<RawLine> lines;
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype newline = data.indexOf('\n', pos);
        if (newline < 0) {
            lines.append({ data.mid(pos), QByteArray() });
            break;
        }
        const bool crlf = newline > pos && data.at(newline - 1) == '\r';
        lines.append({ data.mid(pos, newline - pos - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n" });
        pos = newline + 1;
    }
    return lines;
}

/**
 * Every original line must still be there, in order: unchanged, or (a key
 * line that was written) with everything up to its "=" unchanged. Lines in
 * between may only be ones the writer adds: blank, section or key lines.
 */
void CheckKeptLines(const QByteArray& before, const QByteArray& after)
{
    FUZZ_CHECK(before.startsWith("\xEF\xBB\xBF") == after.startsWith("\xEF\xBB\xBF"),
        QStringLiteral("byte order mark not kept"));
    const QList<RawLine> old = SplitLines(before);
    const QList<RawLine> now = SplitLines(after);
    const auto addable = [](const RawLine& line) {
        return line.text.isEmpty() || line.text.startsWith('[') || line.text.contains('=');
    };
    qsizetype j = 0;
    for (qsizetype i = 0; i < old.size(); ++i) {
        const RawLine& line = old.at(i);
        const qsizetype equals = line.text.indexOf('=');
        const auto kept = [&](const RawLine& candidate) {
            if (candidate.eol != line.eol) {
                // A last line without an ending gains one when a line is added
                // after it (a lone CR at its end then reads as part of a CR LF).
                if (i != old.size() - 1 || !line.eol.isEmpty())
                    return false;
                const QByteArray bytes = candidate.text + candidate.eol;
                return bytes == line.text + candidate.eol || bytes == line.text + "\n"
                    || (equals >= 0 && bytes.startsWith(line.text.left(equals + 1)));
            }
            return candidate.text == line.text
                || (equals >= 0 && candidate.text.startsWith(line.text.left(equals + 1)));
        };
        while (j < now.size() && !kept(now.at(j))) {
            FUZZ_CHECK(addable(now.at(j)),
                QStringLiteral("line %1 \"%2\" appeared or changed").arg(j).arg(fuzz::Show(now.at(j).text)));
            ++j;
        }
        FUZZ_CHECK(j < now.size(), QStringLiteral("line %1 \"%2\" was lost").arg(i).arg(fuzz::Show(line.text)));
        ++j;
    }
    for (; j < now.size(); ++j)
        FUZZ_CHECK(addable(now.at(j)), QStringLiteral("line \"%1\" appeared").arg(fuzz::Show(now.at(j).text)));
}

/** Section and key names found in the file, so that reads and writes hit existing lines. */
void CollectNames(const QByteArray& file, QStringList& sections, QStringList& keys)
{
    for (const RawLine& line : SplitLines(file)) {
        const QString text = QString::fromUtf8(line.text).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.contains(QLatin1Char(']')))
            sections.append(text.mid(1, text.indexOf(QLatin1Char(']')) - 1).trimmed());
        else if (text.contains(QLatin1Char('=')))
            keys.append(text.left(text.indexOf(QLatin1Char('='))).trimmed());
    }
}

QString Pick(FuzzedDataProvider& ops, const QStringList& names)
{
    if (names.isEmpty() || ops.ConsumeIntegralInRange<int>(0, 3) == 0)
        return QString::fromUtf8(QByteArray::fromStdString(ops.ConsumeRandomLengthString(24)));
    return names.at(ops.ConsumeIntegralInRange<qsizetype>(0, names.size() - 1));
}

QString MakeValue(FuzzedDataProvider& ops)
{
    static const QStringList values { QString(), QStringLiteral("C:\\avr\\main.hex"), QStringLiteral(" padded "),
        QStringLiteral("\"quoted\""), QStringLiteral("'single'"), QStringLiteral("\"half"), QStringLiteral("a=b;c#d"),
        QStringLiteral("\"\""), QStringLiteral("\t"), QStringLiteral("D:\\固件\\主程序.hex"),
        QStringLiteral("line\nbreak"), QStringLiteral("12"), QStringLiteral("$1F") };
    if (ops.ConsumeBool())
        return values.at(ops.ConsumeIntegralInRange<qsizetype>(0, values.size() - 1));
    return QString::fromUtf8(QByteArray::fromStdString(ops.ConsumeRandomLengthString(64)));
}

/**
 * Names that read back when written as they are: no surrounding blanks, and a
 * key line that can't be taken for a comment or a section line.
 */
bool Holdable(const Entry& entry)
{
    const QString& key = entry.key;
    return entry.section == entry.section.trimmed() && key == key.trimmed() && !key.startsWith(QLatin1Char(';'))
        && !key.startsWith(QLatin1Char('#')) && !key.startsWith(QLatin1Char('['));
}

/** Sets a value and records it; a write the file cannot hold must fail without changing anything. */
void Write(TIniFile& ini, QList<Entry>& written, const Entry& entry)
{
    try {
        ini.writeString(entry.section, entry.key, entry.value);
    } catch (const QeltaError&) {
        FUZZ_CHECK(entry.value.contains(QLatin1Char('\n')) || entry.value.contains(QLatin1Char('\r'))
                || !Holdable(entry) || entry.section.trimmed().isEmpty() || entry.key.trimmed().isEmpty()
                || entry.section.contains(QLatin1Char(']')) || entry.key.contains(QLatin1Char('='))
                || entry.section.contains(QLatin1Char('\n')) || entry.section.contains(QLatin1Char('\r'))
                || entry.key.contains(QLatin1Char('\n')) || entry.key.contains(QLatin1Char('\r')),
            QStringLiteral("refused: %1").arg(Describe(entry)));
        return;
    }
    FUZZ_CHECK(!entry.value.contains(QLatin1Char('\n')) && !entry.value.contains(QLatin1Char('\r')),
        QStringLiteral("a value with a line break was accepted: %1").arg(Describe(entry)));
    const std::optional<QString> back = Read(ini, entry.section, entry.key);
    FUZZ_CHECK(back == entry.value,
        QStringLiteral("%1 reads back as \"%2\"").arg(Describe(entry), back.value_or(QStringLiteral("<missing>"))));
    for (Entry& old : written) {
        if (Same(old.section, entry.section) && Same(old.key, entry.key)) {
            old.value = entry.value;
            return;
        }
    }
    written.append(entry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf(Separator);
    const QByteArray file = split < 0 ? QByteArray(input) : input.left(split);
    const QByteArray opBytes = split < 0 ? QByteArray() : input.mid(split + Separator.size());

    const QString path = fuzz::ScratchPath(QStringLiteral("config.ini"));
    fuzz::WriteBytes(path, file);
    TIniFile ini(path);

    QStringList sections { QStringLiteral("System"), QStringLiteral("system"), QStringLiteral("Window") };
    QStringList keys { QStringLiteral("programmer"), QStringLiteral("port"), QStringLiteral("mcu"),
        QStringLiteral("flash"), QStringLiteral("eeprom") };
    CollectNames(file, sections, keys);

    // What the file said before any write, for every name pair of interest.
    QList<Entry> before;
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            if (const std::optional<QString> value = Read(ini, section, key))
                before.append({ section, key, *value });
            CheckInteger(ini, section, key);
        }
    }

    // Saving what was loaded rewrites nothing.
    ini.save();
    FUZZ_CHECK(fuzz::ReadBytes(path) == file, QStringLiteral("an unchanged file was rewritten"));

    // Values written back as they were read change no byte, whatever encoding they are in.
    for (const Entry& entry : before) {
        try {
            ini.writeString(entry.section, entry.key, entry.value);
        } catch (const QeltaError&) {
        }
    }
    ini.save();
    FUZZ_CHECK(fuzz::ReadBytes(path) == file, QStringLiteral("values written back unchanged changed the file"));

    QList<Entry> written;
    if (split < 0) {
        // What the program writes when it closes.
        const int n = int(size % 7);
        ini.writeInteger(QStringLiteral("System"), QStringLiteral("programmer"), n);
        ini.writeInteger(QStringLiteral("System"), QStringLiteral("port"), -n);
        ini.writeInteger(QStringLiteral("System"), QStringLiteral("mcu"), n * 1000);
        written.append({ QStringLiteral("System"), QStringLiteral("programmer"), QString::number(n) });
        written.append({ QStringLiteral("System"), QStringLiteral("port"), QString::number(-n) });
        written.append({ QStringLiteral("System"), QStringLiteral("mcu"), QString::number(n * 1000) });
        Write(ini, written, { QStringLiteral("System"), QStringLiteral("flash"), QStringLiteral("C:\\a b\\main.hex") });
        Write(ini, written, { QStringLiteral("System"), QStringLiteral("eeprom"), QString() });
    } else {
        FuzzedDataProvider ops(reinterpret_cast<const std::uint8_t*>(opBytes.constData()), size_t(opBytes.size()));
        for (int count = 0; count < 16 && ops.remaining_bytes() > 0; ++count)
            Write(ini, written, { Pick(ops, sections), Pick(ops, keys), MakeValue(ops) });
    }

    const auto expectedValue = [&](const Entry& entry) -> std::optional<QString> {
        for (const Entry& w : written)
            if (Same(w.section, entry.section) && Same(w.key, entry.key))
                return w.value;
        for (const Entry& b : before)
            if (Same(b.section, entry.section) && Same(b.key, entry.key))
                return b.value;
        return std::nullopt;
    };
    const auto checkAll = [&](const TIniFile& current, const char* when) {
        for (const QList<Entry>* list : { &written, &before }) {
            for (const Entry& entry : *list) {
                const std::optional<QString> value = Read(current, entry.section, entry.key);
                FUZZ_CHECK(value == expectedValue(entry),
                    QStringLiteral("%1: [%2] %3 reads \"%4\", expected \"%5\"")
                        .arg(QLatin1String(when), entry.section, entry.key, value.value_or(QStringLiteral("<missing>")),
                            expectedValue(entry).value_or(QStringLiteral("<missing>"))));
            }
        }
    };
    checkAll(ini, "after the writes");

    ini.save();
    const QByteArray saved = fuzz::ReadBytes(path);
    if (written.isEmpty())
        FUZZ_CHECK(saved == file, QStringLiteral("no write, yet the file changed"));
    CheckKeptLines(file, saved);

    // The saved file reads back the same, and saving it again, or writing the
    // same values again, changes no byte.
    TIniFile reloaded(path);
    checkAll(reloaded, "after reloading");
    for (const Entry& entry : written)
        reloaded.writeString(entry.section, entry.key, entry.value);
    reloaded.save();
    FUZZ_CHECK(fuzz::ReadBytes(path) == saved, QStringLiteral("rewriting the same values changed the file"));
    return 0;
}
