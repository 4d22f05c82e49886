#include "operations/FailureExplainer.h"

#include "operations/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <csignal>
#include <optional>

namespace {

// The causes, most specific first: when a run shows several, the first one here is named.
enum TCause {
    caUnknownProgrammer,
    caUsbAccessDenied,
    caUsbaspNotFound,
    caParallelPort,
    caChipNoAnswer,
    caWrongSignature,
    caInputMissing,
    caOutputUnwritable,
    caInputInvalid,
    caVerifyFailed,
    caCount
};

bool Has(QStringView line, const char* needle) { return line.contains(QLatin1StringView(needle), Qt::CaseInsensitive); }

bool StartsWith(QStringView line, const char* prefix)
{
    return line.startsWith(QLatin1StringView(prefix), Qt::CaseInsensitive);
}

// avrdude begins every message of its own with its program name ("avrdude:", "avrdude error:",
// "avrdude main() warning:", "avrdude.exe:"), some builds begin errors with "Error:", and 8.x
// prints its USB access note on a line of its own. Progress bars, programmer lists and verbose
// tables begin otherwise, so only these lines are looked at closely.
bool IsMessageLine(QStringView line)
{
    return StartsWith(line, "avrdude") || StartsWith(line, "error") || StartsWith(line, "usb access");
}

bool Matches(TCause cause, QStringView line)
{
    switch (cause) {
    case caUnknownProgrammer:
        // 6.3 "Can't find programmer id", 7.x/8.x "cannot find programmer id"; an 8.x build without
        // parallel-port support still lists the parallel adapters but refuses them.
        return Has(line, "find programmer id") || Has(line, "parallel port access not available");
    case caUsbAccessDenied:
        return (Has(line, "open usb device")
                   && (Has(line, "denied") || Has(line, "insufficient perm") || Has(line, "not permitted")))
            || Has(line, "usb access error");
    case caUsbaspNotFound:
        // "could not find USB device" (6.3), "cannot find USB device" (7.x, 8.x)
        return Has(line, "find usb device");
    case caParallelPort:
        return (Has(line, "parport") || Has(line, "parallel port") || Has(line, "giveio") || Has(line, "port lpt"))
            && (Has(line, "open") || Has(line, "claim"));
    case caChipNoAnswer:
        return Has(line, "initialization failed") || Has(line, "target doesn't answer")
            || Has(line, "target does not answer") || Has(line, "invalid device signature")
            || Has(line, "signature = 0x000000") || Has(line, "signature = 0xffffff");
    case caWrongSignature:
        return Has(line, "expected signature for");
    case caInputMissing:
        return Has(line, "open input file") || Has(line, "is not readable") || Has(line, "error opening ");
    case caOutputUnwritable:
        return Has(line, "open output file") || Has(line, "is not writeable") || Has(line, "is not writable")
            || (Has(line, "write to file") && Has(line, "failed"));
    case caInputInvalid:
        return Has(line, "invalid record") || Has(line, "determine file format") || Has(line, "checksum mismatch")
            || (Has(line, "read from file") && Has(line, "failed"));
    case caVerifyFailed:
        return Has(line, "verification error") || Has(line, "verification mismatch");
    case caCount:
        break;
    }
    return false;
}

QRegularExpression Pattern(const char* pattern)
{
    return QRegularExpression(QLatin1StringView(pattern), QRegularExpression::CaseInsensitiveOption);
}

// The value a cause names (programmer id, file), taken from the line that showed the cause.
QString Detail(TCause cause, QStringView line)
{
    static const QRegularExpression programmer = Pattern(R"re(programmer id "?([^"\s]+))re");
    static const std::array<QRegularExpression, 4> inputFile { {
        Pattern(R"re(open input file "?(.+?)"?: [^:]*$)re"),
        Pattern(R"re(file "?(.+?)"? is not readable)re"),
        Pattern(R"re(error opening "?(.+?)"?: [^:]*$)re"),
        Pattern(R"re(read from file '?(.+?)'? failed)re"),
    } };
    static const std::array<QRegularExpression, 3> outputFile { {
        Pattern(R"re(open output file "?(.+?)"?: [^:]*$)re"),
        Pattern(R"re(file "?(.+?)"? is not writ)re"),
        Pattern(R"re(write to file '?(.+?)'? failed)re"),
    } };
    static const std::array<QRegularExpression, 3> invalidFile { {
        Pattern(R"re((?:invalid record|checksum mismatch) at line \d+ of "?(.+?)"?\s*$)re"),
        Pattern(R"re(determine file format for "?(.+?)"?, specify)re"),
        Pattern(R"re(read from file '?(.+?)'? failed)re"),
    } };

    auto first = [line](const auto& patterns) {
        for (const QRegularExpression& pattern : patterns) {
            const QRegularExpressionMatch match = pattern.match(line);
            if (match.hasMatch())
                return match.captured(1).trimmed();
        }
        return QString();
    };
    switch (cause) {
    case caUnknownProgrammer: {
        const QRegularExpressionMatch match = programmer.match(line);
        return match.hasMatch() ? match.captured(1) : QString();
    }
    case caInputMissing:
        return first(inputFile);
    case caOutputUnwritable:
        return first(outputFile);
    case caInputInvalid:
        return first(invalidFile);
    default:
        return QString();
    }
}

bool NamesSomething(TCause cause)
{
    return cause == caUnknownProgrammer || cause == caInputMissing || cause == caOutputUnwritable
        || cause == caInputInvalid;
}

struct TFindings {
    std::array<bool, caCount> seen {};
    std::array<QString, caCount> detail;
    QString signature; // six hex digits of the last "device signature" line
    QString reportedDevice; // the name avrdude gave that signature, if any
    bool chipErased = false;
    bool giveio = false; // the port failure names the Windows port driver
};

void NoteSignature(QStringView line, TFindings& findings)
{
    static const QRegularExpression signature
        = Pattern(R"re(device signature = 0x([0-9a-f]{6})(?:\s*\((?:probably\s+)?([^,)]+))?)re");
    const QRegularExpressionMatch match = signature.match(line);
    if (!match.hasMatch())
        return;
    findings.signature = match.captured(1).toLower();
    findings.reportedDevice = match.captured(2).trimmed();
}

TFindings Scan(const QStringList& output)
{
    TFindings findings;
    for (const QString& text : output) {
        const QStringView line(text);
        if (!IsMessageLine(line))
            continue;
        for (int cause = 0; cause < caCount; ++cause) {
            const auto c = static_cast<TCause>(cause);
            const bool settled = findings.seen[c] && (!NamesSomething(c) || !findings.detail[c].isEmpty());
            if (settled || !Matches(c, line))
                continue;
            findings.seen[c] = true;
            if (findings.detail[c].isEmpty())
                findings.detail[c] = Detail(c, line);
            if (c == caParallelPort && Has(line, "giveio"))
                findings.giveio = true;
        }
        if (Has(line, "device signature = 0x"))
            NoteSignature(line, findings);
        if (Has(line, "erasing chip"))
            findings.chipErased = true;
    }
    return findings;
}

// What the port driver status script reported; unknown when it said nothing about it.
struct TDriverStatus {
    bool noParallelPort = false;
    std::optional<bool> ppdevLoaded;
    std::optional<bool> udevRule;
};

TDriverStatus ReadDriverStatus(const QStringList& lines)
{
    TDriverStatus status;
    for (const QString& line : lines) {
        if (line.contains(QLatin1StringView("no parallel port on this machine")))
            status.noParallelPort = true;
        else if (line.startsWith(QLatin1StringView("ppdev: ")))
            status.ppdevLoaded = line.endsWith(QLatin1StringView(": loaded"));
        else if (line.startsWith(QLatin1StringView("usbasp udev rule")))
            status.udevRule = line.endsWith(QLatin1StringView(": installed"));
    }
    return status;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString BinFolder(const QString& appDir) { return Native(BinFilePath(appDir, QString())); }

QString InstallScript(const QString& appDir)
{
#ifdef Q_OS_WIN
    return Native(BinFilePath(appDir, QStringLiteral("install_giveio.bat")));
#else
    return Native(BinFilePath(appDir, QStringLiteral("install_giveio.sh")));
#endif
}

// "m8" -> "ATmega8": the names the device list shows for avrdude's device codes.
QString DeviceName(const QString& code)
{
    if (code.size() > 1 && code.startsWith(QLatin1Char('m')))
        return QStringLiteral("ATmega") + code.mid(1);
    return code;
}

// The program's own device code for a name avrdude gave ("m88", "ATmega88"), or empty when the
// device list has no such chip.
QString ListedDeviceCode(const QString& name)
{
    QString code = name.trimmed().toLower();
    if (code.startsWith(QLatin1StringView("atmega")))
        code = QLatin1Char('m') + code.mid(6);
    for (int index = 0;; ++index) {
        const QString listed = DeviceCode(index);
        if (listed == code)
            return code;
        if (listed == DeviceCode(-1))
            return QString(); // DeviceCode gives the last device for every index past the list
    }
}

QString SignalText(int signal)
{
#ifdef Q_OS_UNIX
    static const struct {
        int number;
        const char* name;
    } names[] = { { SIGHUP, "SIGHUP" }, { SIGINT, "SIGINT" }, { SIGQUIT, "SIGQUIT" }, { SIGILL, "SIGILL" },
        { SIGABRT, "SIGABRT" }, { SIGBUS, "SIGBUS" }, { SIGFPE, "SIGFPE" }, { SIGKILL, "SIGKILL" },
        { SIGSEGV, "SIGSEGV" }, { SIGPIPE, "SIGPIPE" }, { SIGTERM, "SIGTERM" } };
    for (const auto& entry : names) {
        if (entry.number == signal)
            return QStringLiteral("%1 (%2)").arg(signal).arg(QLatin1StringView(entry.name));
    }
#endif
    return QString::number(signal);
}

using TLine = TFailureExplainer::TLine;

TLine Hint(TFailureExplainer::THint hint, const QStringList& args = {}) { return TLine { hint, args }; }

} // namespace

TDeviceNode LookAtDeviceNode(const QString& path)
{
    const QFileInfo info(path);
    TDeviceNode node;
    node.exists = info.exists();
    node.writable = node.exists && info.isWritable();
    node.group = node.exists ? info.group() : QString();
    return node;
}

TFailureExplainer::TFailureExplainer(TDeviceNodeLookup lookAtNode)
    : m_lookAtNode(std::move(lookAtNode))
{
}

QList<TFailureExplainer::TLine> TFailureExplainer::explain(const TFinishedRun& run) const
{
    if (run.crashed) {
#ifdef Q_OS_WIN
        return { Hint(hnCrashCode, { QString::number(quint32(run.exitCode), 16).toUpper() }) };
#else
        return { Hint(hnSignal, { SignalText(run.exitCode) }) };
#endif
    }
    if (run.exitCode == 0)
        return {};

    const TFindings found = Scan(run.output);
    const QString binFolder = BinFolder(run.appDir);
    const QString selected = DeviceName(run.deviceCode);

    if (found.seen[caUnknownProgrammer]) {
        QString id = found.detail[caUnknownProgrammer];
        if (id.isEmpty()) // a build that knows the parallel adapters by name but cannot drive them
            id = QStringLiteral("pony-stk200");
        if (run.programmerIndex == 0)
            return { Hint(hnNoParallelSupport, { id }), Hint(hnParallelWays, { binFolder }) };
        return { Hint(hnUnknownProgrammer, { id }), Hint(hnCompleteAvrdude, { binFolder }) };
    }

    if (found.seen[caUsbAccessDenied]) {
#ifdef Q_OS_WIN
        return { Hint(hnUsbAccessDenied), Hint(hnUsbDriverWindows) };
#else
        const TDriverStatus status = ReadDriverStatus(run.driverStatus);
        return { Hint(hnUsbAccessDenied), Hint(status.udevRule.value_or(false) ? hnUdevRuleReplug : hnUdevRuleMissing) };
#endif
    }

    if (found.seen[caUsbaspNotFound])
        return { Hint(hnUsbaspNotFound) };

    if (found.seen[caParallelPort]) {
        const QString port = PortArgument(run.portText);
        if (found.giveio || !port.startsWith(QLatin1StringView("/dev/")))
            return { Hint(hnGiveioMissing, { InstallScript(run.appDir) }) };
        const TDeviceNode node = m_lookAtNode(port);
        const TDriverStatus status = ReadDriverStatus(run.driverStatus);
        if (!node.exists) {
            if (status.noParallelPort)
                return { Hint(hnNoParallelPort, { port }), Hint(hnUseUsbasp) };
            if (status.ppdevLoaded == false)
                return { Hint(hnPpdevNotLoaded, { port }), Hint(hnLoadPpdev, { InstallScript(run.appDir) }) };
            return { Hint(hnNoPortDevice, { port }), Hint(hnNoPortDeviceWhy) };
        }
        if (!node.writable) {
            const QString group = node.group.isEmpty() ? QStringLiteral("lp") : node.group;
            return { Hint(hnPortDenied, { port, group }), Hint(hnJoinGroup, { group }) };
        }
        return { Hint(hnPortBusy, { port }), Hint(hnPortBusyWhy) };
    }

    if (found.seen[caChipNoAnswer])
        return { Hint(hnChipNoAnswer), Hint(hnChipClockFuse) };

    if (found.seen[caWrongSignature]) {
        const QString signature = QStringLiteral("0x") + found.signature;
        if (found.signature.isEmpty() || found.reportedDevice.isEmpty())
            return { Hint(hnWrongSignature, { found.signature.isEmpty() ? QString() : signature, selected }) };
        const QString listed = ListedDeviceCode(found.reportedDevice);
        if (listed.isEmpty())
            return { Hint(hnOtherChipNotListed, { signature, found.reportedDevice, selected }) };
        return { Hint(hnOtherChip, { signature, DeviceName(listed), selected }) };
    }

    if (found.seen[caInputMissing]) {
        const QString file = Native(found.detail[caInputMissing]);
        if (run.kind == opVerify)
            return { Hint(hnVerifyNeedsRead, { file }) };
        return { Hint(hnInputMissing, { file }) };
    }

    if (found.seen[caOutputUnwritable]) {
        const QString file = found.detail[caOutputUnwritable];
        return { Hint(hnOutputUnwritable, { Native(file), Native(QFileInfo(file).absolutePath()) }) };
    }

    if (found.seen[caInputInvalid]) {
        QList<TLine> lines { Hint(hnInputInvalid, { Native(found.detail[caInputInvalid]) }) };
        if (found.chipErased)
            lines << Hint(hnChipErasedFirst);
        return lines;
    }

    if (found.seen[caVerifyFailed]) {
        if (run.kind == opVerify)
            return { Hint(hnVerifyAgainstReadBack, { binFolder }), Hint(hnVerifyOwnFile) };
        return { Hint(hnVerifyFailed), Hint(hnVerifyFailedWhy) };
    }

    return { Hint(hnExitCode, { QString::number(run.exitCode) }) };
}

QList<TFailureExplainer::TLine> TFailureExplainer::explainStartFailure(const QString& appDir)
{
    const QString avrdude = AvrdudePath(appDir);
    if (QFileInfo::exists(avrdude))
        return { Hint(hnNotRunnable, { Native(avrdude) }) };
    return { Hint(hnStartFailed, { Native(avrdude) }) };
}

QStringList TFailureExplainer::texts(const QList<TLine>& lines)
{
    QStringList result;
    result.reserve(lines.size());
    for (const TLine& line : lines)
        result << text(line);
    return result;
}

QString TFailureExplainer::text(const TLine& line)
{
    QString text;
    switch (line.hint) {
    case hnUnknownProgrammer:
        text = tr("提示：这个 avrdude 不认识编程器 %1。");
        break;
    case hnCompleteAvrdude:
        text = tr("请把一个完整的 avrdude 放到 %1。");
        break;
    case hnNoParallelSupport:
        text = tr("提示：这个 avrdude 编译时没有带并口支持，不认识并口编程器 %1。");
        break;
    case hnParallelWays:
        text = tr("请改用 USBasp，或者把一个带并口支持的 avrdude 放到 %1。");
        break;
    case hnUsbAccessDenied:
        text = tr("提示：找到了 USBasp，但当前用户没有权限使用它。");
        break;
    case hnUdevRuleReplug:
        text = tr("USBasp 的 udev 规则已经安装：请重新插拔 USBasp，或者注销后重新登录，再试一次。");
        break;
    case hnUdevRuleMissing:
        text = tr("请安装 USBasp 的 udev 规则（Debian 的 avrdude 软件包带有 60-avrdude.rules），然后重新插拔 USBasp 或重新登录。");
        break;
    case hnUsbDriverWindows:
        text = tr("请为 USBasp 安装 libusb 驱动（libusb-win32 或 WinUSB）。");
        break;
    case hnUsbaspNotFound:
        text = tr("提示：没有找到 USBasp（USB 设备 16c0:05dc）。请检查它是否插好，或者换一个 USB 口、一根 USB 线再试。");
        break;
    case hnNoParallelPort:
        text = tr("提示：没有 %1：这台电脑没有并口。");
        break;
    case hnUseUsbasp:
        text = tr("请改用 USBasp，或者在 BIOS 里打开并口。");
        break;
    case hnPpdevNotLoaded:
        text = tr("提示：没有 %1：并口驱动 ppdev 没有加载。");
        break;
    case hnLoadPpdev:
        text = tr("请以 root 身份运行 modprobe ppdev（或者以 root 身份运行 %1），然后再试。");
        break;
    case hnNoPortDevice:
        text = tr("提示：没有 %1。");
        break;
    case hnNoPortDeviceWhy:
        text = tr("这台电脑没有这个并口，或者并口驱动 ppdev 没有加载（modprobe ppdev）。");
        break;
    case hnPortDenied:
        text = tr("提示：当前用户没有权限使用 %1，它属于 %2 组。");
        break;
    case hnJoinGroup:
        text = tr("请运行 sudo adduser $USER %1，然后注销并重新登录。");
        break;
    case hnPortBusy:
        text = tr("提示：%1 存在而且可以写，但 avrdude 打不开它。");
        break;
    case hnPortBusyWhy:
        text = tr("请检查并口是否被别的程序（例如打印服务）占用，以及 ppdev 是否已加载。");
        break;
    case hnGiveioMissing:
        text = tr("提示：无法使用并口：giveio 驱动没有装好。请以管理员身份运行 %1，然后重新启动本程序。");
        break;
    case hnChipNoAnswer:
        text = tr("提示：芯片没有应答。请检查编程器和芯片之间的连线、芯片的电源，以及复位（RESET）引脚。");
        break;
    case hnChipClockFuse:
        text = tr("如果熔丝位选了外部晶振或外部时钟，而电路上没有，芯片也不会应答：请接上晶振再试。");
        break;
    case hnOtherChip:
        text = tr("提示：芯片的签名是 %1，这是 %2，不是所选的 %3。请在器件列表中选择 %2。");
        break;
    case hnOtherChipNotListed:
        text = tr("提示：芯片的签名是 %1（avrdude 认为是 %2），不是所选的 %3；器件列表中没有这种芯片。");
        break;
    case hnWrongSignature:
        text = tr("提示：芯片的签名 %1 与所选的 %2 不符。请核对芯片型号，在器件列表中选择正确的器件。");
        break;
    case hnVerifyAgainstReadBack:
        text = tr("提示：芯片的内容与上次“读取”保存在 %1 中的文件不同。");
        break;
    case hnVerifyOwnFile:
        text = tr("要和自己的文件比较，请勾选“芯片检验”后用“编程”写入。");
        break;
    case hnVerifyFailed:
        text = tr("提示：校验失败：芯片已经写入，但读回的内容与写入的不同。");
        break;
    case hnVerifyFailedWhy:
        text = tr("请检查电源是否稳定、连线是否可靠；芯片如果已经加密（加密位已编程），要先擦除才能再写。");
        break;
    case hnVerifyNeedsRead:
        text = tr("提示：校验要用上次“读取”保存的 %1，但它不存在：请先读取一次芯片。");
        break;
    case hnInputMissing:
        text = tr("提示：无法打开文件 %1，请检查文件名和路径。");
        break;
    case hnInputInvalid:
        text = tr("提示：%1 不是有效的 HEX 文件（也不是 avrdude 认识的其他格式）。请选择编译生成的 .hex 文件。");
        break;
    case hnChipErasedFirst:
        text = tr("注意：avrdude 在读这个文件之前已经擦除了芯片。");
        break;
    case hnOutputUnwritable:
        text = tr("提示：无法写入 %1：请检查文件夹 %2 是否存在、是否可以写入。");
        break;
    case hnExitCode:
        text = tr("提示：avrdude 报告操作失败（退出码 %1），原因请看上面 avrdude 的输出。");
        break;
    case hnSignal:
        text = tr("提示：avrdude 没有正常结束，它被信号 %1 终止了。");
        break;
    case hnCrashCode:
        text = tr("提示：avrdude 没有正常结束（异常代码 0x%1）。");
        break;
    case hnStartFailed:
        text = tr("提示：无法启动 avrdude。本程序在 %1 找它：请把 avrdude 放在那里。");
        break;
    case hnNotRunnable:
        text = tr("提示：%1 存在，但无法运行：请检查它是否有执行权限，是否是这台电脑能运行的程序。");
        break;
    }
    // All values at once, so a value holding "%2" is never taken for a place holder.
    const QStringList& a = line.args;
    switch (a.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(a[0]);
    case 2:
        return text.arg(a[0], a[1]);
    default:
        return text.arg(a[0], a[1], a[2]);
    }
}
