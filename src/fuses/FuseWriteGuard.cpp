// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/FuseWriteGuard.h"

#include <QRegularExpression>

#include "fuses/FuseMeaning.h"
#include "fuses/FuseModel.h"
#include "fuses/LockKey.h"

#include "base/ProgrammingClock.h"

namespace {

// A setting as one check sees it: an identity to compare (equal identities are the same
// setting) and whether it can lock a serial programmer out.
struct TSetting {
    QString id;
    bool risky = false;
};

// A bit whose programmed (or unprogrammed) state is the risk.
struct TRiskyBit {
    const char* name;
    int riskyValue;
    // Whether a chip read through a serial programmer can be in the risky state. When it cannot,
    // a read showing that state is a wrong read and never spares the question.
    bool readable;
    const char* sentence;
};

const TRiskyBit kRiskyBits[] = {
    { "RSTDISBL", 0, false,
        QT_TRANSLATE_NOOP("TFuseWriteGuard",
            "RSTDISBL 将被编程：RESET 引脚变成普通 I/O 引脚，写入后串行编程不能再用；只有高压编程器能恢复。") },
    { "SPIEN", 1, false,
        QT_TRANSLATE_NOOP("TFuseWriteGuard", "SPIEN 将变为未编程：写入后串行编程被关闭；只有高压编程器能恢复。") },
    { "DWEN", 0, false,
        QT_TRANSLATE_NOOP("TFuseWriteGuard",
            "DWEN 将被编程：RESET 引脚改作 debugWIRE 调试线，写入后串行编程不能再用；只有 debugWIRE "
            "调试器（或高压编程器）能恢复。") },
    { "WDTON", 0, true,
        QT_TRANSLATE_NOOP("TFuseWriteGuard",
            "WDTON 将被编程：看门狗始终开启，程序不能再关闭它；再写一次熔丝位（WDTON 未编程）才能恢复。") },
};

std::optional<TSetting> BitSetting(const TDeviceFacts& facts, const TFuseBytes& bytes, const TRiskyBit& risky)
{
    const std::optional<int> value = facts.bit(bytes, QLatin1String(risky.name));
    if (!value)
        return std::nullopt;
    return TSetting { QString::number(*value), *value == risky.riskyValue };
}

std::optional<bool> CkoptProgrammed(const TDeviceFacts& facts, const TFuseBytes& bytes)
{
    if (const std::optional<int> value = facts.bit(bytes, QStringLiteral("CKOPT")))
        return *value == 0;
    return std::nullopt;
}

// The clock as far as the chip needs something outside it: the kind and the range that applies.
std::optional<TSetting> ClockSetting(const TDeviceFacts& facts, const TFuseBytes& bytes)
{
    const std::optional<int> index = TFuseMeaning::ClockIndex(facts, bytes);
    if (!index)
        return std::nullopt;
    const TClockFacts& clock = facts.clock[std::size_t(*index)];
    if (clock.reserved || clock.untyped)
        return TSetting { QStringLiteral("reserved ") + QString::number(*index), true };
    if (clock.kind == QLatin1String("internalRc") || clock.kind == QLatin1String("internal128k")
        || clock.kind == QLatin1String("internalPll") || clock.kind == QLatin1String("internalUlp"))
        return TSetting { QString(), false };
    return TSetting { clock.kind + QLatin1Char(' ') + TFuseMeaning::ClockRange(clock, CkoptProgrammed(facts, bytes)),
        true };
}

std::optional<TSetting> LockSetting(const TDeviceFacts& facts, const TFuseBytes& bytes)
{
    const std::optional<int> lb = facts.field(bytes, { QStringLiteral("LB1"), QStringLiteral("LB2") });
    if (!lb)
        return std::nullopt;
    return TSetting { QString::number(*lb), facts.lb[std::size_t(*lb)].effect != QLatin1String("none") };
}

// Asks when the setting to be written is risky and is neither the factory one nor the one read.
bool Asks(
    const std::optional<TSetting>& writing, const std::optional<TSetting>& factory, const std::optional<TSetting>& read)
{
    if (!writing || !writing->risky)
        return false;
    if (factory && factory->id == writing->id)
        return false;
    return !(read && read->id == writing->id);
}

// Fills the groups a state leaves open from another one: what a write leaves alone stays as it is.
TFuseBytes Filled(TFuseBytes bytes, const TFuseBytes& from)
{
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (!bytes[group])
            bytes[group] = from[group];
    }
    return bytes;
}

bool Writes(const TDeviceFacts& facts, const TFuseBytes& toWrite, const QString& bit)
{
    const auto where = facts.find(bit);
    return where && toWrite[where->first].has_value();
}

} // namespace

void TFuseWriteGuard::recordRead(const QString& avrdudeCode, int group, std::uint8_t value)
{
    if (group < 0 || group >= FuseGroupCount)
        return;
    if (avrdudeCode != m_device) {
        m_device = avrdudeCode;
        m_read = {};
        m_namedRead.clear();
    }
    m_read[group] = value;
}

void TFuseWriteGuard::recordNamedRead(const QString& avrdudeCode, const QString& byte, std::uint32_t value)
{
    if (avrdudeCode != m_device) {
        m_device = avrdudeCode;
        m_read = {};
        m_namedRead.clear();
    }
    m_namedRead.insert(byte, value);
}

TFuseWriteGuard::TNamedBytes TFuseWriteGuard::lastNamedRead(const QString& avrdudeCode) const
{
    return avrdudeCode == m_device ? m_namedRead : TNamedBytes {};
}

QStringList TFuseWriteGuard::namedConsequences(const QString& avrdudeCode, const TNamedBytes& toWrite) const
{
    const TDeviceFacts* facts = DeviceFactsForCode(avrdudeCode);
    if (!facts)
        return {};
    QStringList sentences;
    for (const TRisk& risk : NamedRisks(*facts, toWrite, lastNamedRead(avrdudeCode)))
        sentences << risk.sentence;
    return sentences;
}

namespace {

// The voltage a brown-out level's caption names ("4.3 V", "BODLEVEL7 4.3V"), nullopt for none.
std::optional<double> Volts(const QString& caption)
{
    static const QRegularExpression volts(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*V\\b"));
    const QRegularExpressionMatch match = volts.match(caption);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

QString ValueWords(const TFuseField& field, std::uint32_t value)
{
    const TFuseFieldValue* named = field.findValue(value);
    if (!named)
        return QStringLiteral("0x%1").arg(value, 0, 16);
    return named->caption.isEmpty() || named->caption == named->name ? named->name
                                                                     : named->name + QStringLiteral(" (") + named->caption + QLatin1Char(')');
}

} // namespace

QList<TFuseWriteGuard::TRisk> TFuseWriteGuard::NamedRisks(
    const TDeviceFacts& facts, const TNamedBytes& toWrite, const TNamedBytes& lastRead)
{
    QList<TRisk> risks;
    // A field's value in the byte written, as it left the factory, and as last read.
    struct TField {
        const TNamedFuseByte* byte = nullptr;
        const TFuseField* field = nullptr;
        std::uint32_t written = 0;
        std::uint32_t factory = 0;
        std::optional<std::uint32_t> read;
    };
    const auto field = [&](const QString& byteName, const QString& fieldName) -> std::optional<TField> {
        const TNamedFuseByte* byte = facts.namedByte(byteName);
        const TFuseField* f = facts.namedField(byteName, fieldName);
        if (!byte || !f || !toWrite.contains(byteName))
            return std::nullopt;
        TField result { byte, f, f->valueIn(toWrite.value(byteName)), f->valueIn(byte->factory), std::nullopt };
        if (lastRead.contains(byteName))
            result.read = f->valueIn(lastRead.value(byteName));
        return result;
    };
    const auto changes = [](const TField& f) { return f.written != f.factory && (!f.read || *f.read != f.written); };

    // The UPDI pin: where it doubles as a reset or I/O pin, any setting but UPDI ends programming
    // over it (tinyAVR 0/1/2: RSTPINCFG; AVR DD and EA: UPDIPINCFG). On megaAVR 0 and AVR DA/DB
    // UPDI has a pin of its own and RSTPINCFG only chooses what the reset pin does.
    for (const QString& name : { QStringLiteral("RSTPINCFG"), QStringLiteral("UPDIPINCFG") }) {
        const std::optional<TField> pin = field(QStringLiteral("SYSCFG0"), name);
        if (!pin || !pin->field->findValue(QStringLiteral("UPDI")))
            continue;
        const TFuseFieldValue* updi = pin->field->findValue(QStringLiteral("UPDI"));
        if (pin->written == updi->value)
            continue;
        risks.append({ QStringLiteral("UPDIPIN"),
            tr("SYSCFG0 的 %1 将设为 %2：UPDI 引脚不再用于编程，之后普通的 UPDI 编程器（包括 SerialUPDI）"
               "再也连不上这块芯片；只有能在该引脚上加 12 V 的高压 UPDI 编程器才能改回来。")
                .arg(name, ValueWords(*pin->field, pin->written)) });
    }

    if (const std::optional<TField> crc = field(QStringLiteral("SYSCFG0"), QStringLiteral("CRCSRC"))) {
        const TFuseFieldValue* none = crc->field->findValue(QStringLiteral("NOCRC"));
        if ((!none || crc->written != none->value) && changes(*crc))
            risks.append({ QStringLiteral("CRCSRC"),
                tr("SYSCFG0 的 CRCSRC 将设为 %1：芯片每次启动先校验闪存的 CRC，闪存末尾没有正确的 CRC "
                   "时芯片不会运行。程序映像必须带 CRC；改回 NOCRC 后芯片才能正常启动。")
                    .arg(ValueWords(*crc->field, crc->written)) });
    }

    const TNamedFuseByte* lock = facts.namedByte(QStringLiteral("LOCK"));
    if (lock && TLockKey::IsKey(*lock) && toWrite.contains(lock->name)) {
        // A locked chip answers UPDI with nothing valid, its key included: a read showing a
        // locking key spares nothing.
        const std::uint32_t written = toWrite.value(lock->name);
        if (TLockKey::Locks(*lock, written))
            risks.append({ QStringLiteral("LOCK"),
                tr("锁定密钥将设为 %1（不锁定是 %2）：芯片将被锁定，之后编程器不能再读写闪存、EEPROM 和熔丝位；"
                   "只有整片擦除能解除锁定，而整片擦除会擦掉闪存和 EEPROM 的全部内容。")
                    .arg(TLockKey::Hex(written), TLockKey::Hex(TLockKey::Open(*lock))) });
    } else if (const std::optional<TField> external = field(QStringLiteral("LOCK"), QStringLiteral("LB"));
               external && facts.chipInterface == TChipInterface::Pdi) {
        // XMEGA LOCKBITS (XMEGA AU manual 8331B §4.16.6): LB locks the flash and EEPROM against
        // the programming interface; BLBB, BLBA and BLBAT only restrict the chip's own SPM and
        // (E)LPM access to its sections. A chip erase alone resets either.
        const std::uint32_t written = toWrite.value(lock->name);
        const bool wasRead = lastRead.contains(lock->name) && lastRead.value(lock->name) == written;
        if (changes(*external))
            risks.append({ QStringLiteral("LOCK"),
                tr("加密字节将设为 %1（不加密是 %2）：之后闪存和 EEPROM 无法读出也无法写入，"
                   "只有整片擦除（会擦掉闪存和 EEPROM 的全部内容）才能解除。")
                    .arg(ByteText(written), ByteText(int(lock->factory))) });
        else if (written != lock->factory && !wasRead)
            risks.append({ QStringLiteral("LOCK"),
                tr("加密字节将设为 %1（不加密是 %2）：引导锁位限制芯片上的程序自己用 SPM 写、用 (E)LPM 读"
                   "应用区、应用表区或引导区，编程器仍能读写；这些位只有整片擦除（会擦掉闪存和 EEPROM）才能复原。")
                    .arg(ByteText(written), ByteText(int(lock->factory))) });
    } else if (lock && toWrite.contains(lock->name)) {
        const std::uint32_t written = toWrite.value(lock->name);
        const bool wasRead = lastRead.contains(lock->name) && lastRead.value(lock->name) == written;
        if (written != lock->factory && !wasRead)
            risks.append({ QStringLiteral("LOCK"),
                tr("加密字节将设为 %1（不加密是 %2）：之后闪存和 EEPROM 无法读出也无法写入，"
                   "只有整片擦除（会擦掉闪存和 EEPROM 的全部内容）才能解除。")
                    .arg(ByteText(written), ByteText(int(lock->factory))) });
    }

    if (const std::optional<TField> reset = field(QStringLiteral("CONFIG"), QStringLiteral("RSTDISBL"))) {
        // A TPI configuration bit is on when programmed (0).
        const bool disabled = reset->field->activeLow ? reset->written == 0 : reset->written != 0;
        if (disabled)
            risks.append({ QStringLiteral("RSTDISBL"),
                tr("RSTDISBL 将被编程：复位引脚变为普通 I/O 引脚，TPI 编程器从此无法再进入编程模式；"
                   "只有在复位引脚上加 12 V 的编程器才能恢复。") });
    }

    // XMEGA (PDI): FUSEBYTE4's RSTDISBL and WDLOCK, on when programmed (0). The lock bits (LB, BLBAT, BLBA,
    // BLBB) are the LOCK byte above. RSTDISBL turns the RESET pin's reset off, and PDI takes its clock on that
    // pin (PDI_CLK, Atmel-ICE user guide, "AVR XMEGA Special Considerations"); WDLOCK: XMEGA AU manual
    // (8331B) §11.6 "Configuration Protection and Lock": the watchdog's control register cannot be changed
    // and the watchdog cannot be disabled from software.
    if (facts.chipInterface == TChipInterface::Pdi) {
        if (const std::optional<TField> reset = field(QStringLiteral("FUSEBYTE4"), QStringLiteral("RSTDISBL"));
            reset && reset->written == 0 && changes(*reset))
            risks.append({ QStringLiteral("RSTDISBL"),
                tr("FUSEBYTE4 的 RSTDISBL 将被编程：拉低 RESET 引脚不再复位芯片。PDI 编程器用这个引脚作时钟"
                   "（PDI_CLK）；电路上的复位按钮和靠外部复位进入引导程序的做法从此失效。") });
        if (const std::optional<TField> watchdog = field(QStringLiteral("FUSEBYTE4"), QStringLiteral("WDLOCK"));
            watchdog && watchdog->written == 0 && changes(*watchdog))
            risks.append({ QStringLiteral("WDLOCK"),
                tr("FUSEBYTE4 的 WDLOCK 将被编程：看门狗的设置被锁定，程序不能关闭看门狗，也不能改它的超时"
                   "（XMEGA AU 手册 §11.6）。程序没有按时清看门狗时芯片会一再复位。") });
    }

    if (const std::optional<TField> level = field(QStringLiteral("BODCFG"), QStringLiteral("LVL"))) {
        const std::optional<TField> active = field(QStringLiteral("BODCFG"), QStringLiteral("ACTIVE"));
        // "DIS" on the tinyAVR 0/1/2 and megaAVR 0, "DISABLE" on the AVR Dx and Ex.
        const TFuseFieldValue* off = !active ? nullptr
            : active->field->findValue(QStringLiteral("DIS")) ? active->field->findValue(QStringLiteral("DIS"))
                                                              : active->field->findValue(QStringLiteral("DISABLE"));
        // The risk is the state, however it comes about: a level above a 3.3 V supply with the
        // detector on in active mode (continuous or sampled), so that either field can switch
        // it on. SLEEP is left out: it sets the detector in standby and power-down only (the
        // datasheets' BOD chapter, "Sleep Mode Operation"), and entering programming mode
        // resets the chip, which leaves it awake.
        const auto setting = [&](std::uint32_t lvl, std::optional<std::uint32_t> activeMode) -> TSetting {
            const bool on = !off || !activeMode || *activeMode != off->value;
            const TFuseFieldValue* named = level->field->findValue(lvl);
            const std::optional<double> volts = named ? Volts(named->caption) : std::nullopt;
            return { QString::number(lvl), on && volts && *volts > 3.3 };
        };
        using TMode = std::optional<std::uint32_t>;
        const TSetting written = setting(level->written, active ? TMode(active->written) : std::nullopt);
        const TSetting factory = setting(level->factory, active ? TMode(active->factory) : std::nullopt);
        std::optional<TSetting> read;
        if (level->read)
            read = setting(*level->read, active ? active->read : std::nullopt);
        // Only a risky state spares the question by being the factory's or the one read.
        const auto risky = [](const std::optional<TSetting>& s) { return s && s->risky ? s : std::nullopt; };
        if (Asks(written, risky(factory), risky(read))) {
            const TFuseFieldValue* named = level->field->findValue(level->written);
            risks.append({ QStringLiteral("BODLEVEL"),
                tr("欠压检测电平将设为 %1：电源电压低于它时芯片一直处于复位状态，例如 3.3 V 供电的电路里芯片"
                   "不会运行。需要 5 V 供电才能再改回来。")
                    .arg(named->caption) });
        }
    }
    return risks;
}

TFuseBytes TFuseWriteGuard::lastRead(const QString& avrdudeCode) const
{
    return avrdudeCode == m_device ? m_read : TFuseBytes {};
}

QStringList TFuseWriteGuard::consequences(
    const QString& avrdudeCode, const TFuseBytes& toWrite, bool verifiesBeforeLock, std::optional<int> bitClockUs) const
{
    const TDeviceFacts* facts = DeviceFactsForCode(avrdudeCode);
    if (!facts)
        return {};
    return Consequences(*facts, toWrite, lastRead(avrdudeCode), verifiesBeforeLock, bitClockUs);
}

QList<TFuseWriteGuard::TRisk> TFuseWriteGuard::Risks(const TDeviceFacts& facts, const TFuseBytes& toWrite,
    const TFuseBytes& lastRead, bool verifiesBeforeLock, std::optional<int> bitClockUs)
{
    const TFuseBytes factory = facts.factoryBytes();
    // The chip after the write: the bytes written, the others as read (or as they left the factory).
    const TFuseBytes writing = Filled(Filled(toWrite, lastRead), factory);
    QList<TRisk> risks;

    for (const TRiskyBit& risky : kRiskyBits) {
        if (!Writes(facts, toWrite, QLatin1String(risky.name)))
            continue;
        const std::optional<TSetting> written = BitSetting(facts, writing, risky);
        const std::optional<TSetting> read = BitSetting(facts, lastRead, risky);
        if (!Asks(written, BitSetting(facts, factory, risky), risky.readable ? read : std::nullopt))
            continue;
        QString sentence = tr(risky.sentence);
        if (!risky.readable && read && read->id == written->id)
            sentence
                += tr("上次从芯片读出的值也是这样，但能用串行编程器读出的芯片不会处于这种状态：那次读出的值不可信。");
        risks.append({ QLatin1String(risky.name), sentence });
    }

    const bool clockWritten = Writes(facts, toWrite, QStringLiteral("CKSEL0"))
        || (!facts.ckopt.isEmpty() && Writes(facts, toWrite, QStringLiteral("CKOPT")));
    if (clockWritten) {
        // A clock read from the chip is judged with the CKOPT it had, or the one written.
        const std::optional<TSetting> read
            = TFuseMeaning::ClockIndex(facts, lastRead) ? ClockSetting(facts, Filled(lastRead, writing)) : std::nullopt;
        const std::optional<TSetting> written = ClockSetting(facts, writing);
        if (Asks(written, ClockSetting(facts, factory), read)) {
            const int index = *TFuseMeaning::ClockIndex(facts, writing);
            const TClockFacts& clock = facts.clock[std::size_t(index)];
            const QString range = TFuseMeaning::ClockRange(clock, CkoptProgrammed(facts, writing));
            if (clock.unlisted) {
                risks.append({ QStringLiteral("CKSEL"),
                    tr("时钟选择 CKSEL=%1 SUT=%2 不在数据手册的时钟源表中（%3）：写入后芯片可能不再起振，"
                       "无法再编程；只有高压编程器能恢复。")
                        .arg(TFuseMeaning::CkselText(facts, index), TFuseMeaning::SutText(facts, index),
                            clock.source) });
            } else if (clock.reserved) {
                risks.append({ QStringLiteral("CKSEL"),
                    tr("时钟选择 CKSEL=%1 SUT=%2 是数据手册标为保留的值：写入后芯片可能不再起振，"
                       "无法再编程；只有高压编程器能恢复。")
                        .arg(TFuseMeaning::CkselText(facts, index), TFuseMeaning::SutText(facts, index)) });
            } else if (clock.untyped) {
                risks.append({ QStringLiteral("CKSEL"),
                    tr("时钟选择 CKSEL=%1 SUT=%2 的含义本程序没有收录（见数据手册 %3）：如果它需要芯片外的"
                       "晶振或时钟信号，接上之前芯片无法再编程。")
                        .arg(TFuseMeaning::CkselText(facts, index), TFuseMeaning::SutText(facts, index),
                            clock.source) });
            } else if (clock.kind == QLatin1String("lowFreqCrystal")) {
                risks.append({ QStringLiteral("CKSEL"),
                    tr("时钟源将改为外部低频晶体：XTAL1 和 XTAL2 之间必须接 %1 手表晶体；"
                       "没有它，接上之前芯片无法再编程。")
                        .arg(range) });
            } else if (clock.kind == QLatin1String("externalRc")) {
                risks.append({ QStringLiteral("CKSEL"),
                    tr("时钟源将改为外部 RC 振荡器：XTAL1 上必须接 RC 网络（%1）；"
                       "没有它，接上之前芯片无法再编程。")
                        .arg(range) });
            } else if (clock.kind == QLatin1String("externalClock")) {
                risks.append({ QStringLiteral("CKSEL"),
                    (range.isEmpty() ? tr("时钟源将改为外部时钟：XTAL1 上必须输入时钟信号；"
                                          "没有它，接上之前芯片无法再编程。")
                                     : tr("时钟源将改为外部时钟：XTAL1 上必须输入 %1 的时钟信号；"
                                          "没有它，接上之前芯片无法再编程。")
                                           .arg(range)) });
            } else if (clock.resonatorOnly
                && (clock.frequencyCkopt.isEmpty() || CkoptProgrammed(facts, writing) == false)) {
                risks.append({ QStringLiteral("CKSEL"),
                    tr("时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 %1 的陶瓷谐振器；"
                       "没有它，接上之前芯片无法再编程。")
                        .arg(range) });
            } else {
                risks.append({ QStringLiteral("CKSEL"),
                    tr("时钟源将改为外部晶振：XTAL1 和 XTAL2 之间必须接 %1 的石英晶体或陶瓷谐振器；"
                       "没有它，接上之前芯片无法再编程。")
                        .arg(range) });
            }
        }
    }

    // A CPU clock too slow for the programming clock: the chip stops answering until a slower one is chosen.
    if (bitClockUs && (clockWritten || Writes(facts, toWrite, QStringLiteral("CKDIV8")))) {
        const auto cpuSetting = [&](const TFuseBytes& bytes) -> std::optional<TSetting> {
            const std::optional<double> hz = TFuseMeaning::CpuClockHz(facts, bytes);
            if (!hz)
                return std::nullopt;
            return TSetting { QString::number(*hz), !ProgrammingClock::Reaches(*bitClockUs, *hz) };
        };
        const std::optional<TSetting> written = cpuSetting(writing);
        const std::optional<TSetting> read
            = TFuseMeaning::ClockIndex(facts, lastRead) ? cpuSetting(Filled(lastRead, writing)) : std::nullopt;
        if (Asks(written, cpuSetting(factory), read)) {
            const double hz = written->id.toDouble();
            const QString cpu = ProgrammingClock::HzText(hz);
            const QString current = *bitClockUs > 0
                ? QStringLiteral("-B %1（%2）").arg(*bitClockUs).arg(ProgrammingClock::ClockText(*bitClockUs))
                : tr("编程器自己的时钟（约 %1）").arg(ProgrammingClock::ClockText(0));
            if (const std::optional<int> enough = ProgrammingClock::FastestReaching(hz)) {
                risks.append({ QStringLiteral("CLOCK"),
                    tr("写入后 CPU 时钟为 %1：串行编程时钟必须低于它的四分之一，现在的编程时钟 %2 "
                       "太快，写入后芯片将不再应答；之后请把编程时钟选为 -B %3（%4）或更慢。")
                        .arg(cpu, current)
                        .arg(*enough)
                        .arg(ProgrammingClock::ClockText(*enough)) });
            } else {
                risks.append({ QStringLiteral("CLOCK"),
                    tr("写入后 CPU 时钟为 %1：串行编程时钟必须低于它的四分之一，本程序能选的最慢编程时钟"
                       "也太快，写入后芯片将不再应答；只有高压编程器能恢复。")
                        .arg(cpu) });
            }
        }
    }

    if (toWrite[fgLock]) {
        const std::optional<TSetting> written = LockSetting(facts, writing);
        if (Asks(written, LockSetting(facts, factory), LockSetting(facts, lastRead))) {
            const QString& effect = facts.lb[std::size_t(written->id.toInt())].effect;
            QString sentence;
            if (effect == QLatin1String("noProgram"))
                sentence = tr("加密位将设为 LB 模式 2：写入后 FLASH 和 EEPROM 不能再编程，熔丝位也被锁定；"
                              "只有芯片擦除能解除。");
            else if (effect == QLatin1String("noProgramNoVerify"))
                sentence = tr("加密位将设为 LB 模式 3：写入后 FLASH 和 EEPROM 不能再读出或校验，也不能再编程，"
                              "熔丝位被锁定；只有芯片擦除能解除。");
            else
                sentence = tr("加密位将设为数据手册未列出的组合（LB2 已编程、LB1 未编程）：FLASH 和 EEPROM "
                              "可能不能再读出、校验或编程；只有芯片擦除能解除。");
            if (verifiesBeforeLock)
                sentence += tr("编程会先校验 FLASH 和 EEPROM，之后才写入加密位。");
            risks.append({ QStringLiteral("LB"), sentence });
        }
    }
    return risks;
}

QStringList TFuseWriteGuard::Consequences(const TDeviceFacts& facts, const TFuseBytes& toWrite,
    const TFuseBytes& lastRead, bool verifiesBeforeLock, std::optional<int> bitClockUs)
{
    QStringList sentences;
    for (const TRisk& risk : Risks(facts, toWrite, lastRead, verifiesBeforeLock, bitClockUs))
        sentences << risk.sentence;
    return sentences;
}

QString TFuseWriteGuard::QuestionCaption() { return tr("写入前确认"); }

QString TFuseWriteGuard::QuestionText(const QStringList& consequences)
{
    QStringList parts { tr("这次写入会改变可能让芯片无法再编程的设置：") };
    for (const QString& consequence : consequences)
        parts << QStringLiteral("• ") + consequence;
    parts << tr("仍要写入吗？");
    return parts.join(QStringLiteral("\n\n"));
}
