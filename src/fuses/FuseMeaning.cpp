// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/FuseMeaning.h"

#include "fuses/LockKey.h"

#include <QRegularExpression>

namespace {

struct TFlagText {
    const char* bit;
    const char* programmed;
    const char* unprogrammed;
};

// Single bits, programmed and unprogrammed. BOOTRST, CKOPT, CKDIV8 and CKOUT are worded where their
// context is known (see below).
const TFlagText kFlags[] = {
    { "RSTDISBL", QT_TRANSLATE_NOOP("TFuseMeaning", "RSTDISBL 已编程：RESET 引脚用作普通 I/O，不能再串行编程"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "RSTDISBL 未编程：RESET 引脚用于复位") },
    { "DWEN", QT_TRANSLATE_NOOP("TFuseMeaning", "DWEN 已编程：debugWIRE 开启，RESET 引脚用于调试，不能再串行编程"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "DWEN 未编程：debugWIRE 关闭") },
    { "SPIEN", QT_TRANSLATE_NOOP("TFuseMeaning", "SPIEN 已编程：允许串行编程"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "SPIEN 未编程：禁止串行编程") },
    { "WDTON", QT_TRANSLATE_NOOP("TFuseMeaning", "WDTON 已编程：看门狗始终开启，程序不能关闭"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "WDTON 未编程：看门狗由程序控制") },
    { "EESAVE", QT_TRANSLATE_NOOP("TFuseMeaning", "EESAVE 已编程：芯片擦除时保留 EEPROM"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "EESAVE 未编程：芯片擦除时清除 EEPROM") },
    { "JTAGEN", QT_TRANSLATE_NOOP("TFuseMeaning", "JTAGEN 已编程：JTAG 接口开启"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "JTAGEN 未编程：JTAG 接口关闭") },
    { "OCDEN", QT_TRANSLATE_NOOP("TFuseMeaning", "OCDEN 已编程：片上调试开启（需 JTAGEN 也已编程），功耗增加"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "OCDEN 未编程：片上调试关闭") },
    { "M103C", QT_TRANSLATE_NOOP("TFuseMeaning", "M103C 已编程：ATmega103 兼容模式"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "M103C 未编程：不使用 ATmega103 兼容模式") },
    { "SELFPRGEN", QT_TRANSLATE_NOOP("TFuseMeaning", "SELFPRGEN 已编程：允许自编程（SPM 指令）"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "SELFPRGEN 未编程：禁止自编程（SPM 指令）") },
    { "SPMEN", QT_TRANSLATE_NOOP("TFuseMeaning", "SPMEN 已编程：允许自编程（SPM 指令）"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "SPMEN 未编程：禁止自编程（SPM 指令）") },
    { "HWBE", QT_TRANSLATE_NOOP("TFuseMeaning", "HWBE 已编程：复位时 HWB 引脚为低电平则从引导区启动"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "HWBE 未编程：HWB 引脚不影响启动") },
    { "S8515C", QT_TRANSLATE_NOOP("TFuseMeaning", "S8515C 已编程：AT90S4414/8515 兼容模式"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "S8515C 未编程：不使用 AT90S4414/8515 兼容模式") },
    { "S8535C", QT_TRANSLATE_NOOP("TFuseMeaning", "S8535C 已编程：AT90S4434/8535 兼容模式"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "S8535C 未编程：不使用 AT90S4434/8535 兼容模式") },
    { "M161C", QT_TRANSLATE_NOOP("TFuseMeaning", "M161C 已编程：ATmega161 兼容模式"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "M161C 未编程：不使用 ATmega161 兼容模式") },
    // ATmega328PB: programmed, the bit disables clock failure detection (DS40001906C Table 32-5).
    { "CFD", QT_TRANSLATE_NOOP("TFuseMeaning", "CFD 已编程：时钟失效检测关闭"),
        QT_TRANSLATE_NOOP("TFuseMeaning", "CFD 未编程：时钟失效检测开启") },
};

struct TTokenText {
    const char* token;
    const char* text;
};

const TTokenText kClockKinds[] = {
    { "crystal", QT_TRANSLATE_NOOP("TFuseMeaning", "外部石英晶体或陶瓷谐振器") },
    { "lowPowerCrystal", QT_TRANSLATE_NOOP("TFuseMeaning", "外部石英晶体或陶瓷谐振器（低功耗振荡器）") },
    { "fullSwingCrystal", QT_TRANSLATE_NOOP("TFuseMeaning", "外部石英晶体或陶瓷谐振器（满幅振荡器）") },
    { "lowFreqCrystal", QT_TRANSLATE_NOOP("TFuseMeaning", "外部低频手表晶体") },
    { "externalRc", QT_TRANSLATE_NOOP("TFuseMeaning", "外部 RC 振荡器") },
    { "internalRc", QT_TRANSLATE_NOOP("TFuseMeaning", "内部校准 RC 振荡器") },
    { "internal128k", QT_TRANSLATE_NOOP("TFuseMeaning", "内部低功耗振荡器") },
    { "internalPll", QT_TRANSLATE_NOOP("TFuseMeaning", "内部 PLL 时钟") },
    { "internalUlp", QT_TRANSLATE_NOOP("TFuseMeaning", "内部超低功耗振荡器") },
    { "externalClock", QT_TRANSLATE_NOOP("TFuseMeaning", "外部时钟信号（XTAL1 输入）") },
};

const TTokenText kPower[] = {
    { "bod", QT_TRANSLATE_NOOP("TFuseMeaning", "BOD 开启时") },
    { "fast", QT_TRANSLATE_NOOP("TFuseMeaning", "电源快速上升") },
    { "slow", QT_TRANSLATE_NOOP("TFuseMeaning", "电源缓慢上升") },
    { "fastOrBod", QT_TRANSLATE_NOOP("TFuseMeaning", "电源快速上升或 BOD 开启时") },
    { "stable", QT_TRANSLATE_NOOP("TFuseMeaning", "要求起振频率稳定") },
};

const TTokenText kParts[] = {
    { "resonator", QT_TRANSLATE_NOOP("TFuseMeaning", "陶瓷谐振器") },
    { "crystal", QT_TRANSLATE_NOOP("TFuseMeaning", "石英晶体") },
};

const TTokenText kCkopt[] = {
    { "fullSwing", QT_TRANSLATE_NOOP("TFuseMeaning", "CKOPT 已编程：晶体振荡器满幅振荡，频率范围宽") },
    { "capsXtal1Xtal2", QT_TRANSLATE_NOOP("TFuseMeaning", "CKOPT 已编程：XTAL1 和 XTAL2 上接入内部电容") },
    { "capXtal1", QT_TRANSLATE_NOOP("TFuseMeaning", "CKOPT 已编程：XTAL1 与 GND 之间接入内部电容") },
    { "keepUnprogrammed",
        QT_TRANSLATE_NOOP("TFuseMeaning", "CKOPT 已编程：数据手册要求使用内部 RC 振荡器时保持 CKOPT 未编程") },
};

const TTokenText kCkoptOff[] = {
    { "fullSwing", QT_TRANSLATE_NOOP("TFuseMeaning", "CKOPT 未编程：晶体振荡器小幅振荡，功耗低，频率范围窄") },
    { "capsXtal1Xtal2", QT_TRANSLATE_NOOP("TFuseMeaning", "CKOPT 未编程：不接入内部电容") },
    { "capXtal1", QT_TRANSLATE_NOOP("TFuseMeaning", "CKOPT 未编程：不接入内部电容") },
    { "keepUnprogrammed", QT_TRANSLATE_NOOP("TFuseMeaning", "CKOPT 未编程") },
};

const TTokenText kLb[] = {
    { "none", QT_TRANSLATE_NOOP("TFuseMeaning", "LB 模式 1：不加密") },
    { "noProgram", QT_TRANSLATE_NOOP("TFuseMeaning", "LB 模式 2：不能再编程 FLASH 和 EEPROM，熔丝位被锁定") },
    { "noProgramNoVerify",
        QT_TRANSLATE_NOOP("TFuseMeaning", "LB 模式 3：不能再编程、读出或校验 FLASH 和 EEPROM，熔丝位被锁定") },
    { "unlisted", QT_TRANSLATE_NOOP("TFuseMeaning", "LB2 已编程、LB1 未编程：数据手册的加密模式表中没有这种组合") },
};

const TTokenText kBlb0[] = {
    { "none", QT_TRANSLATE_NOOP("TFuseMeaning", "BLB0 模式 1：SPM 和 LPM 访问应用区不受限制") },
    { "noSpmWrite", QT_TRANSLATE_NOOP("TFuseMeaning", "BLB0 模式 2：SPM 不能写应用区") },
    { "noSpmWriteNoLpmRead",
        QT_TRANSLATE_NOOP("TFuseMeaning", "BLB0 模式 3：SPM 不能写应用区，引导区中的 LPM 不能读应用区") },
    { "noLpmRead", QT_TRANSLATE_NOOP("TFuseMeaning", "BLB0 模式 4：引导区中的 LPM 不能读应用区") },
};

const TTokenText kBlb1[] = {
    { "none", QT_TRANSLATE_NOOP("TFuseMeaning", "BLB1 模式 1：SPM 和 LPM 访问引导区不受限制") },
    { "noSpmWrite", QT_TRANSLATE_NOOP("TFuseMeaning", "BLB1 模式 2：SPM 不能写引导区") },
    { "noSpmWriteNoLpmRead",
        QT_TRANSLATE_NOOP("TFuseMeaning", "BLB1 模式 3：SPM 不能写引导区，应用区中的 LPM 不能读引导区") },
    { "noLpmRead", QT_TRANSLATE_NOOP("TFuseMeaning", "BLB1 模式 4：应用区中的 LPM 不能读引导区") },
};

// The common words of the named bytes' values, by Microchip's caption (the English text), so that the
// Chinese window says them in Chinese; the caption is the disambiguation, as two captions may share words.
struct TTranslatable {
    const char* source;
    const char* comment;
};

struct TValueWords {
    const char* caption;
    TTranslatable words;
};

const TValueWords kValueWords[] = {
    { "Off", QT_TRANSLATE_NOOP3("TFuseMeaning", "关闭", "Off") },
    { "Disabled", QT_TRANSLATE_NOOP3("TFuseMeaning", "关闭", "Disabled") },
    { "Enabled", QT_TRANSLATE_NOOP3("TFuseMeaning", "开启", "Enabled") },
    { "Sampled", QT_TRANSLATE_NOOP3("TFuseMeaning", "采样模式", "Sampled") },
    { "Enabled with wake-up halted until BOD is ready", QT_TRANSLATE_NOOP3("TFuseMeaning", "开启，唤醒后等掉电检测就绪再运行", "Enabled with wake-up halted until BOD is ready") },
    { "BOD disabled", QT_TRANSLATE_NOOP3("TFuseMeaning", "掉电检测关闭", "BOD disabled") },
    { "BOD Disabled during normal operation", QT_TRANSLATE_NOOP3("TFuseMeaning", "正常运行时掉电检测关闭", "BOD Disabled during normal operation") },
    { "BOD enabled in continuous mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "掉电检测持续开启", "BOD enabled in continuous mode") },
    { "BOD enabled in sampled mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "掉电检测采样开启", "BOD enabled in sampled mode") },
    { "BOD enabled in continuous mode. Execution is halted at wake-up until BOD is running.", QT_TRANSLATE_NOOP3("TFuseMeaning", "掉电检测持续开启，唤醒后等掉电检测运行再执行", "BOD enabled in continuous mode. Execution is halted at wake-up until BOD is running.") },
    { "Enabled in continuous mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "持续开启", "Enabled in continuous mode") },
    { "Enabled in sampled mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "采样开启", "Enabled in sampled mode") },
    { "Enabled in continuous mode. Execution halted at wake-up until BOD is running", QT_TRANSLATE_NOOP3("TFuseMeaning", "持续开启，唤醒后等掉电检测运行再执行", "Enabled in continuous mode. Execution halted at wake-up until BOD is running") },
    { "Watch-Dog timer Off", QT_TRANSLATE_NOOP3("TFuseMeaning", "看门狗关闭", "Watch-Dog timer Off") },
    { "Window mode off", QT_TRANSLATE_NOOP3("TFuseMeaning", "窗口模式关闭", "Window mode off") },
    { "No locks", QT_TRANSLATE_NOOP3("TFuseMeaning", "不加锁", "No locks") },
    { "Read and write lock", QT_TRANSLATE_NOOP3("TFuseMeaning", "禁止读写", "Read and write lock") },
    { "GPIO mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "普通 I/O", "GPIO mode") },
    { "GPIO Mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "普通 I/O", "GPIO Mode") },
    { "Reset mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "复位引脚", "Reset mode") },
    { "UPDI mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "UPDI 引脚", "UPDI mode") },
    { "UPDI Mode", QT_TRANSLATE_NOOP3("TFuseMeaning", "UPDI 引脚", "UPDI Mode") },
    { "No External Reset", QT_TRANSLATE_NOOP3("TFuseMeaning", "无外部复位", "No External Reset") },
    { "No CRC", QT_TRANSLATE_NOOP3("TFuseMeaning", "不做 CRC 校验", "No CRC") },
    { "Disable CRC.", QT_TRANSLATE_NOOP3("TFuseMeaning", "不做 CRC 校验", "Disable CRC.") },
    { "EEPROM content is erased during chip erase", QT_TRANSLATE_NOOP3("TFuseMeaning", "芯片擦除时清除 EEPROM", "EEPROM content is erased during chip erase") },
    { "EEPROM content is preserved during chip erase", QT_TRANSLATE_NOOP3("TFuseMeaning", "芯片擦除时保留 EEPROM", "EEPROM content is preserved during chip erase") },
    // The XMEGA chips' fuse and lock values (avr-libc's iox*.h enums).
    { "BOD Disabled", QT_TRANSLATE_NOOP3("TFuseMeaning", "掉电检测关闭", "BOD Disabled") },
    { "BOD enabled continuously", QT_TRANSLATE_NOOP3("TFuseMeaning", "掉电检测持续开启", "BOD enabled continuously") },
    { "Read and write not allowed", QT_TRANSLATE_NOOP3("TFuseMeaning", "禁止读写", "Read and write not allowed") },
    { "Read not allowed", QT_TRANSLATE_NOOP3("TFuseMeaning", "禁止读", "Read not allowed") },
    { "Write not allowed", QT_TRANSLATE_NOOP3("TFuseMeaning", "禁止写", "Write not allowed") },
    { "Boot Loader Reset", QT_TRANSLATE_NOOP3("TFuseMeaning", "复位后从引导区启动", "Boot Loader Reset") },
    { "Application Reset", QT_TRANSLATE_NOOP3("TFuseMeaning", "复位后从应用区启动", "Application Reset") },
    { "TOSC1 / TOSC2 on separate pins", QT_TRANSLATE_NOOP3("TFuseMeaning", "TOSC1/TOSC2 在各自的引脚上", "TOSC1 / TOSC2 on separate pins") },
    { "TOSC1/2 on separate pins", QT_TRANSLATE_NOOP3("TFuseMeaning", "TOSC1/TOSC2 在各自的引脚上", "TOSC1/2 on separate pins") },
    { "TOSC1 / TOSC2 shared with XTAL1 / XTAL2", QT_TRANSLATE_NOOP3("TFuseMeaning", "TOSC1/TOSC2 与 XTAL1/XTAL2 共用引脚", "TOSC1 / TOSC2 shared with XTAL1 / XTAL2") },
    { "TOSC1/2 shared with XTAL", QT_TRANSLATE_NOOP3("TFuseMeaning", "TOSC1/TOSC2 与 XTAL1/XTAL2 共用引脚", "TOSC1/2 shared with XTAL") },
};

// What a named single bit's state means, by its name and Microchip's caption (a bit of the same name may
// mean otherwise on another chip): the words for the bit on (1 on a UPDI chip, programmed on a TPI chip)
// and off. Where a comment gives no other source, the words are the caption's.
struct TFlagWords {
    const char* name;
    const char* caption;
    TTranslatable on;
    TTranslatable off;
};

const TFlagWords kFlagWords[] = {
    // tinyAVR 0/1/2, megaAVR 0, AVR Dx data sheets, FUSE.SYSCFG0: 1 keeps the EEPROM through a chip erase.
    { "EESAVE", "EEPROM Save",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "芯片擦除时保留 EEPROM", "EEPROM content is preserved during chip erase"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "芯片擦除时清除 EEPROM", "EEPROM content is erased during chip erase") },
    // tinyAVR 0/1/2, megaAVR 0 data sheets, FUSE.OSCCFG: 1 locks the 20 MHz oscillator's calibration registers.
    { "OSCLOCK", "Oscillator Lock", QT_TRANSLATE_NOOP3("TFuseMeaning", "振荡器校准已锁定", "Oscillator Lock on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "振荡器校准未锁定", "Oscillator Lock off") },
    // ATtiny3216/3217 data sheet §6.10.4.5: 0 blocks NVM writes for 768 OSC32K cycles after power-on
    // (the RESET pin as GPIO or reset), 1 does not.
    { "TOUTDIS", "Time-Out Disable",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "上电后不阻止写 NVM", "Time-Out Disable on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "上电后 768 个 OSC32K 周期内阻止写 NVM（RESET 引脚为普通 I/O 或复位时）",
            "Time-Out Disable off") },
    // ATtiny4/5/9/10/20/40/102/104 configuration bits (device files' captions; ATtiny102/104 data sheet
    // §21.4.1: with RSTDISBL programmed the programmer must put 12 V on RESET).
    { "RSTDISBL", "Disable external reset",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "外部复位关闭：RESET 引脚用作普通 I/O，要再编程须在 RESET 上加 12 V",
            "Disable external reset on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "RESET 引脚用于复位", "Disable external reset off") },
    { "WDTON", "Watch dog timer always on",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "看门狗始终开启，程序不能关闭", "Watch dog timer always on on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "看门狗由程序控制", "Watch dog timer always on off") },
    { "CKOUT", "Output external clock",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "系统时钟从 CLKO 引脚输出", "Output external clock on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "不输出系统时钟", "Output external clock off") },
    { "SELFPROGEN", "Self programming enable",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "允许自编程（SPM 指令）", "Self programming enable on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "禁止自编程（SPM 指令）", "Self programming enable off") },
    // The XMEGA fuse bits, on when programmed (0). EESAVE: XMEGA AU manual (8331B) Table 4-8, 0 keeps the
    // EEPROM through a chip erase. WDLOCK: the same manual §11.6, the watchdog's settings cannot be changed
    // and it cannot be disabled from software. RSTDISBL: the RESET pin no longer resets the chip; PDI still
    // clocks through it (PDI_CLK), which the write guard tells before it is written.
    { "EESAVE", "Preserve EEPROM Through Chip Erase",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "芯片擦除时保留 EEPROM", "EEPROM content is preserved during chip erase"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "芯片擦除时清除 EEPROM", "EEPROM content is erased during chip erase") },
    { "WDLOCK", "Watchdog Timer Lock",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "看门狗设置已锁定，程序不能关闭或改设看门狗", "Watchdog Timer Lock on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "看门狗由程序设置", "Watchdog Timer Lock off") },
    { "RSTDISBL", "External Reset Disable",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "外部复位关闭：拉低 RESET 引脚不再复位芯片", "External Reset Disable on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "RESET 引脚用于外部复位", "External Reset Disable off") },
    { "JTAGEN", "JTAG Interface Enable",
        QT_TRANSLATE_NOOP3("TFuseMeaning", "JTAG 接口开启", "JTAG Interface Enable on"),
        QT_TRANSLATE_NOOP3("TFuseMeaning", "JTAG 接口关闭", "JTAG Interface Enable off") },
};

// TCD0CFG of tinyAVR 0/1: "Compare A Output Enable", "Compare A Default Output Value", A to D.
const TTranslatable kCompareEnable[] = { QT_TRANSLATE_NOOP3("TFuseMeaning", "比较输出 %1 开启", "Compare Output Enable on"),
    QT_TRANSLATE_NOOP3("TFuseMeaning", "比较输出 %1 关闭", "Compare Output Enable off") };
const TTranslatable kCompareValue[] = { QT_TRANSLATE_NOOP3("TFuseMeaning", "比较输出 %1 默认值为 1", "Compare Default Output Value 1"),
    QT_TRANSLATE_NOOP3("TFuseMeaning", "比较输出 %1 默认值为 0", "Compare Default Output Value 0") };

QString Translate(const TTranslatable& text) { return QCoreApplication::translate("TFuseMeaning", text.source, text.comment); }

const char* const kGroupNames[FuseGroupCount] = {
    QT_TRANSLATE_NOOP("TFuseMeaning", "低字节"),
    QT_TRANSLATE_NOOP("TFuseMeaning", "高字节"),
    QT_TRANSLATE_NOOP("TFuseMeaning", "扩展位"),
    QT_TRANSLATE_NOOP("TFuseMeaning", "加密位"),
};

template <std::size_t N>
const char* Lookup(const TTokenText (&table)[N], const QString& token)
{
    for (const TTokenText& entry : table) {
        if (token == QLatin1String(entry.token))
            return entry.text;
    }
    return nullptr;
}

QString Translate(const char* text) { return text ? QCoreApplication::translate("TFuseMeaning", text) : QString(); }

bool InGroup(const TDeviceFacts& facts, const QString& bit, int group)
{
    const auto where = facts.find(bit);
    return where && where->first == group;
}

QString Bits(int value, int count) { return QString::number(value, 2).rightJustified(count, QLatin1Char('0')); }

// How many of the clock field's bits (lowest first) are CKSEL bits; the rest are SUT bits.
int CkselCount(const TDeviceFacts& facts)
{
    int count = 0;
    for (const QString& name : facts.clockBits)
        count += name.startsWith(QLatin1String("CKSEL")) ? 1 : 0;
    return count;
}

} // namespace

QString TFuseMeaning::CkselText(const TDeviceFacts& facts, int clockIndex)
{
    const int cksel = CkselCount(facts);
    return Bits(clockIndex & ((1 << cksel) - 1), cksel);
}

QString TFuseMeaning::SutText(const TDeviceFacts& facts, int clockIndex)
{
    const int cksel = CkselCount(facts);
    return Bits(clockIndex >> cksel, int(facts.clockBits.size()) - cksel);
}

QString TFuseMeaning::GroupName(int group)
{
    return group >= 0 && group < FuseGroupCount ? Translate(kGroupNames[group]) : QString();
}

std::optional<int> TFuseMeaning::ClockIndex(const TDeviceFacts& facts, const TFuseBytes& bytes)
{
    if (facts.clockBits.isEmpty())
        return std::nullopt;
    const std::optional<int> index = facts.field(bytes, facts.clockBits);
    if (!index || *index >= int(facts.clock.size()))
        return std::nullopt;
    return index;
}

std::optional<double> TFuseMeaning::CpuClockHz(const TDeviceFacts& facts, const TFuseBytes& bytes)
{
    const std::optional<int> index = ClockIndex(facts, bytes);
    if (!index)
        return std::nullopt;
    const TClockFacts& clock = facts.clock[std::size_t(*index)];
    if (clock.kind != QLatin1String("internalRc") && clock.kind != QLatin1String("internal128k")
        && clock.kind != QLatin1String("internalPll") && clock.kind != QLatin1String("internalUlp"))
        return std::nullopt;
    // "8.0 MHz", "128 kHz": one number and its unit.
    const QStringList parts = clock.frequency.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool isNumber = false;
    const double number = parts.value(0).toDouble(&isNumber);
    if (parts.size() != 2 || !isNumber)
        return std::nullopt;
    double hz = number;
    if (parts[1] == QLatin1String("MHz"))
        hz *= 1e6;
    else if (parts[1] == QLatin1String("kHz"))
        hz *= 1e3;
    else if (parts[1] != QLatin1String("Hz"))
        return std::nullopt;
    if (facts.find(QStringLiteral("CKDIV8"))) {
        const std::optional<int> ckdiv8 = facts.bit(bytes, QStringLiteral("CKDIV8"));
        if (!ckdiv8)
            return std::nullopt;
        if (*ckdiv8 == 0)
            hz /= 8;
    }
    return hz;
}

QString TFuseMeaning::ClockRange(const TClockFacts& clock, std::optional<bool> ckoptProgrammed)
{
    if (clock.frequencyCkopt.isEmpty())
        return clock.frequency;
    if (!ckoptProgrammed)
        return tr("%1（CKOPT 未编程）或 %2（CKOPT 已编程）").arg(clock.frequency, clock.frequencyCkopt);
    return *ckoptProgrammed ? clock.frequencyCkopt : clock.frequency;
}

QString TFuseMeaning::ClockSource(const TClockFacts& clock, std::optional<bool> ckoptProgrammed)
{
    QString text = Translate(Lookup(kClockKinds, clock.kind));
    const QString range = ClockRange(clock, ckoptProgrammed);
    if (!range.isEmpty())
        text += QLatin1Char(' ') + range;
    // With CKOPT, only its unprogrammed range is for resonators only.
    if (clock.resonatorOnly && (clock.frequencyCkopt.isEmpty() || ckoptProgrammed == false))
        text += tr("，只能用陶瓷谐振器");
    return text;
}

QStringList TFuseMeaning::Settings(const TDeviceFacts& facts, int group, const TFuseBytes& bytes)
{
    QStringList settings;
    if (group < 0 || group >= FuseGroupCount || !bytes[group])
        return settings;
    if (!facts.hasByte[group]) {
        settings << tr("%1 没有这个字节").arg(facts.device);
        return settings;
    }
    const QString ckdiv8 = QStringLiteral("CKDIV8");
    const QString ckopt = QStringLiteral("CKOPT");
    std::optional<bool> ckoptProgrammed;
    if (const std::optional<int> value = facts.bit(bytes, ckopt))
        ckoptProgrammed = *value == 0;

    // The clock: source and range, the prescaler, then the start-up time.
    const int clockIndex = InGroup(facts, QStringLiteral("CKSEL0"), group) ? ClockIndex(facts, bytes).value_or(-1) : -1;
    if (clockIndex >= 0) {
        const TClockFacts& clock = facts.clock[std::size_t(clockIndex)];
        if (clock.unlisted) {
            settings << tr("CKSEL=%1 SUT=%2：数据手册的时钟源表中没有这个值（%3）")
                            .arg(CkselText(facts, clockIndex), SutText(facts, clockIndex), clock.source);
        } else if (clock.reserved) {
            settings << tr("CKSEL=%1 SUT=%2：数据手册标为保留值")
                            .arg(CkselText(facts, clockIndex), SutText(facts, clockIndex));
        } else if (clock.untyped) {
            settings << tr("CKSEL=%1 SUT=%2：本程序没有收录这个值的含义，请查阅数据手册（%3）")
                            .arg(CkselText(facts, clockIndex), SutText(facts, clockIndex), clock.source);
        } else {
            settings << tr("时钟源：%1").arg(ClockSource(clock, ckoptProgrammed));
        }
        if (InGroup(facts, ckdiv8, group)) {
            settings << (facts.bit(bytes, ckdiv8) == 0 ? tr("CKDIV8 已编程：系统时钟 8 分频")
                                                       : tr("CKDIV8 未编程：系统时钟不分频"));
        }
        if (!clock.reserved && !clock.untyped && !clock.startup.isEmpty()) {
            const QString time
                = clock.delay.isEmpty() ? clock.startup : clock.startup + QStringLiteral(" + ") + clock.delay;
            QStringList use;
            if (const char* part = Lookup(kParts, clock.part))
                use << Translate(part);
            if (const char* power = Lookup(kPower, clock.power))
                use << Translate(power);
            settings << (use.isEmpty() ? tr("启动时间 %1").arg(time)
                                       : tr("启动时间 %1（适用于%2）").arg(time, use.join(tr("，"))));
        }
    }

    // Brown-out detection.
    if (!facts.bodBits.isEmpty() && InGroup(facts, facts.bodBits.first(), group)) {
        const std::optional<int> level = facts.field(bytes, facts.bodBits);
        const QString levelText = level ? facts.bodLevels.value(*level) : QString();
        if (!facts.bodEnable.isEmpty()) {
            settings << (facts.bit(bytes, facts.bodEnable) == 0
                    ? tr("掉电检测开启，阈值 %1").arg(levelText)
                    : tr("掉电检测关闭（BODLEVEL 选择的阈值为 %1）").arg(levelText));
        } else if (levelText == QLatin1String("off")) {
            settings << tr("掉电检测关闭");
        } else if (levelText == QLatin1String("reserved")) {
            settings << tr("BODLEVEL=%1：数据手册标为保留值").arg(Bits(*level, int(facts.bodBits.size())));
        } else if (levelText == QLatin1String("untyped")) {
            settings << tr("BODLEVEL=%1：本程序没有收录这个值的含义，请查阅数据手册")
                            .arg(Bits(*level, int(facts.bodBits.size())));
        } else {
            settings << tr("掉电检测开启，阈值 %1").arg(levelText);
        }
    }

    // Boot loader section and where reset goes.
    std::optional<int> bootSize;
    if (!facts.boot.empty())
        bootSize = facts.field(bytes, { QStringLiteral("BOOTSZ0"), QStringLiteral("BOOTSZ1") });
    if (bootSize && InGroup(facts, QStringLiteral("BOOTSZ0"), group)) {
        const TBootSize& size = facts.boot[std::size_t(*bootSize)];
        settings << tr("引导区 %1 字（%2 页），起始字地址 %3").arg(size.words).arg(size.pages).arg(size.reset);
    }

    // Single bits, highest first as the window lists them.
    for (int n = FuseBitCount - 1; n >= 0; --n) {
        const QString& name = facts.bitNames[group][n];
        if (name.isEmpty() || !facts.flags.contains(name) || name == ckdiv8)
            continue;
        const bool programmed = ((*bytes[group] >> n) & 1) == 0;
        if (name == QLatin1String("BOOTRST")) {
            if (!programmed)
                settings << tr("BOOTRST 未编程：复位后从地址 0x0000 开始执行");
            else if (bootSize)
                settings << tr("BOOTRST 已编程：复位后从引导区起始地址 %1 开始执行")
                                .arg(facts.boot[std::size_t(*bootSize)].reset);
            else
                settings << tr("BOOTRST 已编程：复位后从引导区起始地址开始执行");
        } else if (name == QLatin1String("CKOUT")) {
            // The pin differs from chip to chip; the facts name it where the device file does.
            if (!programmed)
                settings << tr("CKOUT 未编程：不输出系统时钟");
            else if (facts.clockOutputPin.isEmpty())
                settings << tr("CKOUT 已编程：系统时钟从 CLKO 引脚输出");
            else
                settings << tr("CKOUT 已编程：系统时钟从 %1（CLKO）输出").arg(facts.clockOutputPin);
        } else if (name == ckopt) {
            QString effect;
            if (const std::optional<int> index = ClockIndex(facts, bytes))
                effect = facts.ckopt.value(facts.clock[*index].kind);
            const char* text = Lookup(programmed ? kCkopt : kCkoptOff, effect);
            settings << (text    ? Translate(text)
                    : programmed ? tr("CKOPT 已编程：振荡器选项，作用取决于时钟源")
                                 : tr("CKOPT 未编程：振荡器选项，作用取决于时钟源"));
        } else {
            const TFlagText* found = nullptr;
            for (const TFlagText& flag : kFlags) {
                if (name == QLatin1String(flag.bit))
                    found = &flag;
            }
            if (found)
                settings << Translate(programmed ? found->programmed : found->unprogrammed);
            else
                settings << (programmed ? tr("%1 已编程") : tr("%1 未编程")).arg(name);
        }
    }

    // Lock modes.
    if (group == fgLock) {
        if (const auto lb = facts.field(bytes, { QStringLiteral("LB1"), QStringLiteral("LB2") }))
            settings << Translate(Lookup(kLb, facts.lb[std::size_t(*lb)].effect));
        if (const auto blb0 = facts.field(bytes, { QStringLiteral("BLB01"), QStringLiteral("BLB02") }))
            settings << Translate(Lookup(kBlb0, facts.blb[std::size_t(*blb0)].effect));
        if (const auto blb1 = facts.field(bytes, { QStringLiteral("BLB11"), QStringLiteral("BLB12") }))
            settings << Translate(Lookup(kBlb1, facts.blb[std::size_t(*blb1)].effect));
    }
    return settings;
}

QString TFuseMeaning::Line(const TDeviceFacts& facts, int group, const TFuseBytes& bytes)
{
    if (group < 0 || group >= FuseGroupCount || !bytes[group])
        return QString();
    return tr("%1 %2 %3：%4")
        .arg(facts.device, GroupName(group), ByteText(*bytes[group]), Settings(facts, group, bytes).join(tr("；")));
}

QString TFuseMeaning::ToolTip(const TDeviceFacts& facts, int group, const TFuseBytes& bytes)
{
    if (group < 0 || group >= FuseGroupCount || !bytes[group])
        return QString();
    QStringList lines { tr("%1 %2 %3").arg(facts.device, GroupName(group), ByteText(*bytes[group])) };
    lines << Settings(facts, group, bytes);
    return lines.join(QLatin1Char('\n'));
}

QString TFuseMeaning::ValueWords(const TFuseFieldValue& value)
{
    if (value.caption.isEmpty())
        return value.name;
    for (const TValueWords& entry : kValueWords) {
        if (value.caption == QLatin1String(entry.caption))
            return tr("%1（%2）").arg(QCoreApplication::translate("TFuseMeaning", entry.words.source, entry.words.comment),
                value.name);
    }
    // The watchdog periods: "8 cycles (8ms)", "1K cycles (1.0s)"; on the XMEGA chips "8 cycles (8ms @ 3.3V)".
    static const QRegularExpression cycles(QStringLiteral("^(\\d+K?) cycles \\(([\\d.]+) ?(ms|s)( @ 3\\.3V)?\\)$"));
    if (const QRegularExpressionMatch match = cycles.match(value.caption); match.hasMatch()) {
        if (match.capturedLength(4) > 0)
            return tr("%1 个周期，3.3 V 时 %2 %3（%4）").arg(match.captured(1), match.captured(2), match.captured(3), value.name);
        return tr("%1 个周期，%2 %3（%4）").arg(match.captured(1), match.captured(2), match.captured(3), value.name);
    }
    // The brown-out detector's sampling: "1kHz sampling frequency", "Sample frequency is 32 Hz".
    static const QRegularExpression sampling(
        QStringLiteral("^(?:Sampl(?:e|ing) frequency is )?([\\d.]+ ?[kK]?Hz)(?: sampling frequency)?$"));
    if (const QRegularExpressionMatch match = sampling.match(value.caption);
        match.hasMatch() && value.caption.contains(QLatin1String("ampl")))
        return tr("采样频率 %1（%2）").arg(match.captured(1), value.name);
    // Numbers and units ("20 MHz", "1.8 V", "4 ms") and the chip's own terms stay as Microchip writes them.
    return value.caption;
}

QString TFuseMeaning::FlagWords(const TFuseField& field, bool on)
{
    for (const TFlagWords& entry : kFlagWords) {
        if (field.name == QLatin1String(entry.name) && field.caption == QLatin1String(entry.caption))
            return Translate(on ? entry.on : entry.off);
    }
    static const QRegularExpression compare(QStringLiteral("^Compare ([A-D]) (Output Enable|Default Output Value)$"));
    if (const QRegularExpressionMatch match = compare.match(field.caption); match.hasMatch()) {
        const TTranslatable* words = match.captured(2) == QLatin1String("Output Enable") ? kCompareEnable : kCompareValue;
        return Translate(words[on ? 0 : 1]).arg(match.captured(1));
    }
    return on ? tr("开") : tr("关");
}

QString TFuseMeaning::NamedFieldText(const TFuseField& field, std::uint32_t byteValue)
{
    const std::uint32_t value = field.valueIn(byteValue);
    if (!field.values.empty()) {
        const TFuseFieldValue* named = field.findValue(value);
        if (!named)
            return tr("%1 为保留值 %2").arg(field.name).arg(value);
        return field.name + QLatin1Char(' ') + ValueWords(*named);
    }
    if (field.mask != 0 && (field.mask & (field.mask - 1)) == 0) {
        // A TPI configuration bit is on when programmed (0).
        const bool on = (value != 0) != field.activeLow;
        return field.name + QLatin1Char(' ') + FlagWords(field, on);
    }
    return field.name + QLatin1Char(' ') + QString::number(value);
}

QString TFuseMeaning::NamedLine(const TNamedFuseByte& byte, std::uint32_t value)
{
    // The lock key of the AVR Dx and Ex is one value of four bytes: locked or not.
    if (TLockKey::IsKey(byte))
        return tr("%1 = %2：%3")
            .arg(byte.name, TLockKey::Hex(value), TLockKey::Words(*byte.findField(QStringLiteral("KEY")), value));
    QStringList fields;
    for (const TFuseField& field : byte.fields)
        fields << NamedFieldText(field, value);
    if (byte.fields.empty())
        fields << QString::number(value);
    const QString hex = QStringLiteral("%1").arg(unsigned(value), 2, 16, QLatin1Char('0')).toUpper();
    return tr("%1 = 0x%2：%3").arg(byte.name, hex, fields.join(tr("，")));
}

QString TFuseMeaning::NamedLine(const QString& device, const TNamedFuseByte& byte, std::uint32_t value)
{
    return tr("%1 %2").arg(device, NamedLine(byte, value));
}
