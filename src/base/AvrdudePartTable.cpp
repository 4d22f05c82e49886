// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an avrdude's parts from what it prints and from its configuration file.
#include "base/AvrdudePartTable.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A number as avrdude.conf writes it: 64, 0x20000; -1 when it is none.
int NumberOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 0);
    return ok ? value : -1;
}

QString Unquoted(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// "0x1e 0x95 0x0f" -> 0x1E950F; 0 when it is not three bytes.
std::uint32_t SignatureOf(const QString& text)
{
    const QStringList bytes = text.simplified().remove(QLatin1Char(',')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (bytes.size() != 3)
        return 0;
    std::uint32_t signature = 0;
    for (const QString& byte : bytes) {
        const int value = NumberOf(byte);
        if (value < 0 || value > 0xFF)
            return 0;
        signature = (signature << 8) | std::uint32_t(value);
    }
    return signature;
}

// lfuse, hfuse, efuse, fuse, fuse0 … fusef, then the lock.
int FuseRank(const QString& name)
{
    static const QStringList first { QStringLiteral("lfuse"), QStringLiteral("hfuse"), QStringLiteral("efuse"),
        QStringLiteral("fuse") };
    if (first.contains(name))
        return int(first.indexOf(name));
    if (name.startsWith(QLatin1String("fuse")) && name.size() == 5)
        return 4 + QString(name.back()).toInt(nullptr, 16);
    return 100;
}

// One part as read, before its memories are sorted out: every memory by name, in the order met.
struct TPartDraft {
    QString id;
    QString desc;
    std::uint32_t signature = 0;
    QString progModes; // "PM_SPM | PM_ISP"; empty where the form is older
    bool hasUpdi = false;
    bool hasPdi = false;
    bool hasTpi = false;
    bool avr32 = false;
    struct TMemory {
        QString name;
        QString aliasOf; // this name is another memory's alias
        int size = -1;
    };
    std::vector<TMemory> memories;

    TMemory& memory(const QString& name)
    {
        for (TMemory& each : memories) {
            if (each.name == name)
                return each;
        }
        memories.push_back({ name, {}, -1 });
        return memories.back();
    }

    void removeMemory(const QString& name)
    {
        memories.erase(
            std::remove_if(memories.begin(), memories.end(), [&](const TMemory& each) { return each.name == name; }),
            memories.end());
    }

    void assign(const QString& key, const QString& value)
    {
        if (key == QLatin1String("id"))
            id = Unquoted(value);
        else if (key == QLatin1String("desc"))
            desc = Unquoted(value);
        else if (key == QLatin1String("signature"))
            signature = SignatureOf(value);
        else if (key == QLatin1String("prog_modes"))
            progModes = value;
        else if (key == QLatin1String("has_updi"))
            hasUpdi = value.trimmed() == QLatin1String("yes");
        else if (key == QLatin1String("has_pdi"))
            hasPdi = value.trimmed() == QLatin1String("yes");
        else if (key == QLatin1String("has_tpi"))
            hasTpi = value.trimmed() == QLatin1String("yes");
        else if (key == QLatin1String("is_avr32"))
            avr32 = value.trimmed() == QLatin1String("yes");
    }

    void assignMemory(const QString& name, const QString& key, const QString& value)
    {
        if (key == QLatin1String("size"))
            memory(name).size = NumberOf(value);
        else if (key == QLatin1String("alias"))
            memory(name).aliasOf = Unquoted(value);
    }

    std::optional<TChipInterface> chipInterface() const
    {
        if (!progModes.isEmpty()) {
            const QStringList modes = progModes.simplified().remove(QLatin1Char(' ')).split(QLatin1Char('|'));
            if (modes.contains(QLatin1String("PM_aWire")) || modes.contains(QLatin1String("PM_AVR32JTAG")))
                return std::nullopt;
            if (modes.contains(QLatin1String("PM_UPDI")))
                return TChipInterface::Updi;
            if (modes.contains(QLatin1String("PM_PDI")))
                return TChipInterface::Pdi;
            if (modes.contains(QLatin1String("PM_TPI")))
                return TChipInterface::Tpi;
            if (modes.contains(QLatin1String("PM_ISP")))
                return TChipInterface::Isp;
            return TChipInterface::HighVoltage;
        }
        // The older form says only what differs from a classic chip.
        if (avr32 || id.startsWith(QLatin1String("uc3")))
            return std::nullopt;
        if (hasUpdi)
            return TChipInterface::Updi;
        if (hasPdi)
            return TChipInterface::Pdi;
        if (hasTpi)
            return TChipInterface::Tpi;
        return TChipInterface::Isp;
    }

    TAvrdudePart part() const
    {
        TAvrdudePart part;
        part.id = id;
        part.desc = desc.isEmpty() ? id : desc;
        part.signature = signature;
        part.chipInterface = chipInterface();
        for (const TMemory& each : memories) {
            if (!each.aliasOf.isEmpty())
                continue;
            if (each.name == QLatin1String("flash"))
                part.flashBytes = std::max(0, each.size);
            else if (each.name == QLatin1String("eeprom"))
                part.eepromBytes = std::max(0, each.size);
            else if (IsFuseMemory(each.name) && each.size > 0)
                part.fuses.push_back({ each.name, {}, each.size });
        }
        // In the order avrdude lists them, whichever part of the family defined each.
        std::stable_sort(part.fuses.begin(), part.fuses.end(),
            [](const TAvrdudeMemory& a, const TAvrdudeMemory& b) { return FuseRank(a.name) < FuseRank(b.name); });
        for (const TMemory& each : memories) {
            if (each.aliasOf.isEmpty())
                continue;
            for (TAvrdudeMemory& fuse : part.fuses) {
                if (fuse.name == each.aliasOf && fuse.alias.isEmpty())
                    fuse.alias = each.name;
            }
        }
        return part;
    }
};

bool IsPart(const TPartDraft& draft) { return !draft.id.isEmpty() && !draft.id.startsWith(QLatin1Char('.')); }

// The tokens of avrdude.conf: words, quoted strings (kept with their quotes), and = ; , as
// tokens of their own; comments run from # to the end of the line.
class TConfigTokens {
public:
    explicit TConfigTokens(const QByteArray& text)
        : m_text(text)
    {
    }

    bool atEnd()
    {
        skipSpace();
        return m_at >= m_text.size();
    }

    QString next()
    {
        skipSpace();
        if (m_at >= m_text.size())
            return {};
        const char c = m_text[m_at];
        if (c == '=' || c == ';' || c == ',') {
            ++m_at;
            return QString(QLatin1Char(c));
        }
        const qsizetype start = m_at;
        if (c == '"') {
            ++m_at;
            while (m_at < m_text.size() && m_text[m_at] != '"') {
                if (m_text[m_at] == '\\')
                    ++m_at;
                ++m_at;
            }
            m_at = std::min(m_at + 1, m_text.size());
        } else {
            while (m_at < m_text.size() && !IsSpace(m_text[m_at]) && !IsPunctuation(m_text[m_at]))
                ++m_at;
        }
        return QString::fromUtf8(m_text.mid(start, m_at - start));
    }

    // The tokens of a value up to its ";", which is read too; false when the text ends first.
    bool value(QString& value)
    {
        QStringList parts;
        for (;;) {
            if (atEnd())
                return false;
            const QString token = next();
            if (token == QLatin1String(";"))
                break;
            parts << token;
        }
        value = parts.join(QLatin1Char(' '));
        return true;
    }

    // "= value ;" after a key; false when the "=" is missing or the text ends first.
    bool assignment(QString& value) { return next() == QLatin1String("=") && this->value(value); }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    static bool IsPunctuation(char c) { return c == '=' || c == ';' || c == ',' || c == '"' || c == '#'; }

    void skipSpace()
    {
        while (m_at < m_text.size()) {
            if (IsSpace(m_text[m_at])) {
                ++m_at;
            } else if (m_text[m_at] == '#') {
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    ++m_at;
            } else {
                break;
            }
        }
    }

    const QByteArray& m_text;
    qsizetype m_at = 0;
};

// Reads one block ("part …;", "programmer …;") after its keyword into draft; false when the text
// ends inside it.
bool ReadBlock(TConfigTokens& tokens, TPartDraft& draft, const QHash<QString, TPartDraft>& known)
{
    for (;;) {
        if (tokens.atEnd())
            return false;
        const QString token = tokens.next();
        if (token == QLatin1String(";"))
            return true;
        if (token == QLatin1String("parent")) {
            const QString parent = Unquoted(tokens.next());
            const auto found = known.constFind(parent);
            if (found != known.constEnd()) {
                draft = *found;
                draft.id.clear();
                draft.desc.clear();
            }
            continue;
        }
        if (token == QLatin1String("memory")) {
            const QString name = Unquoted(tokens.next());
            QString key = tokens.next();
            if (key == QLatin1String("=")) { // memory "efuse" = NULL;
                QString ignored;
                if (!tokens.value(ignored))
                    return false;
                draft.removeMemory(name);
                continue;
            }
            draft.memory(name);
            for (;;) {
                if (key == QLatin1String(";"))
                    break;
                if (key.isEmpty())
                    return false;
                if (key == QLatin1String("alias")) {
                    QString other;
                    if (!tokens.value(other))
                        return false;
                    draft.assignMemory(name, key, other); // memory "wdtcfg" alias "fuse0"; ;
                    key = tokens.next();
                    continue;
                }
                QString value;
                if (!tokens.assignment(value))
                    return false;
                draft.assignMemory(name, key, value);
                key = tokens.next();
            }
            continue;
        }
        QString value;
        if (!tokens.assignment(value))
            return false;
        draft.assign(token, value);
    }
}

} // namespace

bool IsFuseMemory(const QString& name)
{
    static const QRegularExpression fuse(QStringLiteral("^(fuse[0-9a-f]?|[lhe]fuse|lock|lockbits)$"));
    return fuse.match(name).hasMatch();
}

std::optional<std::vector<TAvrdudePart>> PartsOfDeveloperTable(const QByteArray& output)
{
    QHash<QString, int> byDesc;
    std::vector<TPartDraft> drafts;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith(".pt\t") && !line.startsWith(".ptmm\t"))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        const bool memory = line.startsWith(".ptmm\t");
        if (fields.size() < (memory ? 5 : 4))
            continue;
        const QString desc = QString::fromUtf8(fields[1]);
        auto found = byDesc.constFind(desc);
        if (found == byDesc.constEnd()) {
            found = byDesc.insert(desc, int(drafts.size()));
            drafts.emplace_back();
            drafts.back().desc = desc;
        }
        TPartDraft& draft = drafts[std::size_t(*found)];
        if (memory)
            draft.assignMemory(
                QString::fromUtf8(fields[2]), QString::fromUtf8(fields[3]), QString::fromUtf8(fields[4]));
        else
            draft.assign(QString::fromUtf8(fields[2]), QString::fromUtf8(fields[3]));
    }
    if (drafts.empty())
        return std::nullopt;
    std::vector<TAvrdudePart> parts;
    for (const TPartDraft& draft : drafts) {
        if (IsPart(draft))
            parts.push_back(draft.part());
    }
    return parts;
}

QByteArray DeveloperTableOf(const std::vector<TAvrdudePart>& parts)
{
    QByteArray text;
    for (const TAvrdudePart& part : parts) {
        if (!part.chipInterface)
            continue;
        // avrdude keys its lines by the part's name; the id is as good and cannot be another part's.
        const QByteArray desc = part.desc.toUtf8();
        const QByteArray key = part.id.toUtf8();
        const auto line = [&](const QByteArray& name, const QByteArray& value) {
            text += ".pt\t" + key + '\t' + name + '\t' + value + '\n';
        };
        const auto memoryLine = [&](const QString& memory, const QByteArray& name, const QByteArray& value) {
            text += ".ptmm\t" + key + '\t' + memory.toUtf8() + '\t' + name + '\t' + value + '\n';
        };
        static const char* const kModes[] = { "PM_ISP", "PM_UPDI", "PM_TPI", "PM_PDI", "PM_HVPP" };
        const int mode = *part.chipInterface == TChipInterface::Isp ? 0
            : *part.chipInterface == TChipInterface::Updi           ? 1
            : *part.chipInterface == TChipInterface::Tpi            ? 2
            : *part.chipInterface == TChipInterface::Pdi            ? 3
                                                                    : 4;
        line("desc", '"' + desc + '"');
        line("id", '"' + part.id.toUtf8() + '"');
        line("prog_modes", kModes[mode]);
        line("signature",
            QStringLiteral("0x%1 0x%2 0x%3")
                .arg((part.signature >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                .arg((part.signature >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                .arg(part.signature & 0xFF, 2, 16, QLatin1Char('0'))
                .toUtf8());
        if (part.flashBytes > 0)
            memoryLine(QStringLiteral("flash"), "size", QByteArray::number(part.flashBytes));
        if (part.eepromBytes > 0)
            memoryLine(QStringLiteral("eeprom"), "size", QByteArray::number(part.eepromBytes));
        for (const TAvrdudeMemory& memory : part.fuses) {
            memoryLine(memory.name, "size", QByteArray::number(memory.size));
            if (!memory.alias.isEmpty())
                memoryLine(memory.alias, "alias", memory.name.toUtf8());
        }
    }
    return text;
}

std::vector<TAvrdudePart> PartsOfConfigFile(const QByteArray& text)
{
    TConfigTokens tokens(text);
    QHash<QString, TPartDraft> known; // by id, templates too: a part may name one as its parent
    std::vector<TAvrdudePart> parts;
    while (!tokens.atEnd()) {
        const QString keyword = tokens.next();
        TPartDraft draft;
        if (keyword == QLatin1String("part")) {
            if (!ReadBlock(tokens, draft, known))
                break;
            if (!draft.id.isEmpty())
                known.insert(draft.id, draft);
            if (IsPart(draft))
                parts.push_back(draft.part());
        } else if (keyword == QLatin1String("programmer") || keyword == QLatin1String("serialadapter")) {
            if (!ReadBlock(tokens, draft, {}))
                break;
        } else {
            // A setting of the file itself: default_programmer = "…";
            QString value;
            if (!tokens.assignment(value))
                break;
        }
    }
    return parts;
}

std::optional<QStringList> IdsOfAvrdudeList(const QByteArray& output, QLatin1String heading)
{
    // avrdude 6.3 to 8.x: "Valid parts are:" / "Valid programmers are:", then one "  id = …" line each.
    const QString text = QString::fromUtf8(output);
    const qsizetype start = text.indexOf(heading);
    if (start < 0)
        return std::nullopt;
    static const QRegularExpression entry(QStringLiteral("^\\s+(\\S+)\\s+=(?:\\s|$)"));
    QStringList ids;
    for (const QString& line : text.mid(start).split(QLatin1Char('\n')).mid(1)) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            ids << match.captured(1);
    }
    return ids;
}

std::optional<QStringList> PartIdsOfList(const QByteArray& output)
{
    return IdsOfAvrdudeList(output, QLatin1String("Valid parts are:"));
}

QStringList ConfigFilesOfVerboseOutput(const QByteArray& output)
{
    // "System wide configuration file is "/etc/avrdude.conf"" (6.3, quoted; 7.x without quotes;
    // 8.x "system wide …") and "User configuration file is …", followed by a line saying so where it
    // does not exist (8.x: "user configuration file … does not exist", which names no file "is").
    static const QRegularExpression file(
        QStringLiteral("(?:system wide|user) configuration file is (.+)$"), QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    QStringList files;
    for (int n = 0; n < lines.size(); ++n) {
        const QRegularExpressionMatch match = file.match(lines[n].trimmed());
        if (!match.hasMatch())
            continue;
        if (n + 1 < lines.size() && lines[n + 1].contains(QLatin1String("does not exist")))
            continue;
        files << Unquoted(match.captured(1));
    }
    return files;
}
