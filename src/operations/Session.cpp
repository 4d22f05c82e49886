// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's session: the run policy between the setup model and the chip operation.
#include "operations/Session.h"

#include "base/Adapters.h"
#include "base/AtomicFile.h"
#include "base/Devices.h"
#include "base/ElfFile.h"
#include "base/Error.h"
#include "base/SafeFile.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseFile.h"
#include "fuses/FuseMeaning.h"
#include "operations/AvrdudeParts.h"
#include "operations/AvrdudeProgrammers.h"
#include "operations/AvrdudeVersion.h"
#include "operations/ChipImage.h"
#include "operations/FuseReadback.h"
#include "operations/NamedFuses.h"
#include "operations/RunFollowUp.h"
#include "operations/SetupModel.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

QString ByteHex(int value)
{
    return QStringLiteral("0x%1")
        .arg(value, 2, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

// The question before a write to a part only avrdude knows: the program cannot judge the bytes, so
// each one written is said with what the chip held.
QStringList AvrdudeOnlyWriteConsequences(
    const TDeviceFacts& facts, const std::vector<TNamedFuse>& written, const TFuseWriteGuard::TNamedBytes& read)
{
    if (written.empty())
        return {};
    QStringList consequences { TSession::tr(
        "QELTA 没有 %1 的熔丝资料，说不出这些字节的作用；写错一个字节，芯片可能再也连不上。")
                                   .arg(facts.device) };
    for (const TNamedFuse& fuse : written) {
        QString name = fuse.memory;
        for (const TNamedFuseByte& byte : facts.namedFuses) {
            if (byte.memory == fuse.memory)
                name = byte.name;
        }
        consequences << TSession::tr("%1（%2）：芯片上是 %3，要写入 %4。")
                            .arg(name, fuse.memory, ByteHex(read.value(name)), ByteHex(fuse.value));
    }
    return consequences;
}

} // namespace

TSession::TSession(const TAppPaths& paths, TSessionQuestions* questions, QObject* parent)
    : QObject(parent)
    , m_paths(paths)
    , m_questions(questions)
    , m_model(new TSetupModel(this))
    , m_operation(new TChipOperation(this))
    , m_versionProbe(new TAvrdudeVersionProbe(AvrdudePath(paths.appDir()), this))
    , m_partProbe(new TAvrdudePartProbe(this))
    , m_avrdude(AvrdudePath(paths.appDir()))
{
    // The version probe asks again whenever the avrdude file changes, and so its parts are asked too.
    connect(m_versionProbe, &TAvrdudeVersionProbe::probed, this, [this] {
        m_partsTool = m_versionProbe->toolPath();
        m_partProbe->start(m_partsTool);
    });
    connect(m_partProbe, &TAvrdudePartProbe::probed, this, [this] {
        if (!m_partProbe->parts())
            return;
        SetAvrdudeParts(*m_partProbe->parts());
        keepKnownParts(m_partsTool);
        emit avrdudePartsKnown();
    });
    loadKnownParts();
}

namespace {

// What identifies an avrdude file between starts: its real path (bin/avrdude may be a link to
// it), size and time of change.
QByteArray ToolStamp(const QString& tool)
{
    const QFileInfo info(tool);
    if (!info.isFile())
        return {};
    return "# avrdude\t" + info.canonicalFilePath().toUtf8() + '\t' + QByteArray::number(info.size()) + '\t'
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
}

constexpr qint64 MaxKnownPartsBytes = 4 * 1024 * 1024;

} // namespace

void TSession::loadKnownParts()
{
    const QByteArray stamp = ToolStamp(m_avrdude);
    if (stamp.isEmpty())
        return;
    const TFileRead read = ReadRegularFile(KnownPartsFile(m_paths), MaxKnownPartsBytes);
    if (read.status != TFileReadStatus::Ok || !read.complete || !read.data.startsWith(stamp))
        return;
    if (const std::optional<std::vector<TAvrdudePart>> parts = PartsOfDeveloperTable(read.data))
        SetAvrdudeParts(*parts);
}

void TSession::keepKnownParts(const QString& tool) const
{
    const QByteArray stamp = ToolStamp(tool);
    if (stamp.isEmpty())
        return;
    std::vector<TAvrdudePart> parts;
    for (const TDevice* device : AvrdudeOnlyDevices())
        parts.push_back(*AvrdudePartOf(*device));
    // Only a help for the next start, which asks avrdude again anyway: a folder that cannot be
    // written to costs nothing but that.
    try {
        m_paths.createDataFolder();
        WriteFileAtomically(KnownPartsFile(m_paths), stamp + DeveloperTableOf(parts));
    } catch (const QeltaError&) {
    }
}

QString TSession::KnownPartsFile(const TAppPaths& paths)
{
    return paths.dataDir() + QStringLiteral("avrdude-parts.txt");
}

TSession::~TSession() = default;

void TSession::setAvrdude(const QString& avrdude)
{
    const bool changed = avrdude != m_avrdude;
    m_avrdude = avrdude;
    m_versionProbe->setToolPath(avrdude);
    if (changed)
        loadKnownParts();
}

TCommandOptions TSession::commandOptions() const
{
    TCommandOptions options = m_model->commandOptions();
    options.appDir = m_paths.appDir();
    options.dataDir = m_paths.dataDir();
    options.avrdude = m_avrdude;
    return options;
}

TCommandOptions TSession::runOptions(TOperationKind kind) const
{
    TCommandOptions options = commandOptions();
    // Only a fuse write carries "-u", and only avrdude before 7.0 wants it. The version comes
    // from the probe started with the window and is never waited for: while it is unknown (the
    // probe has not answered yet, or bin/avrdude was just replaced) "-u" is passed, as for an old
    // avrdude. Wrong only for avrdude 8, which then refuses to run and changes nothing.
    if (kind == TOperationKind::opFuseWrite)
        options.passSafemodeOff = NeedsSafemodeOff(m_versionProbe->version());
    // avrdude 8 and later no longer erase before writing the flash unless asked to.
    if (kind == TOperationKind::opProgram)
        options.passChipErase = NeedsChipErase(m_versionProbe->version());
    return withRawBytesAsRead(options, kind);
}

TCommandOptions TSession::withRawBytesAsRead(TCommandOptions options, TOperationKind kind) const
{
    // A part only avrdude knows: only a byte read from the chip and changed since is written, so
    // that a write never puts a stand-in value into a byte the program knows nothing of.
    const TDeviceFacts* facts = options.namedFuses.empty() ? nullptr : DeviceFactsForCode(options.part);
    if (!facts || !facts->avrdudeOnly || (kind != TOperationKind::opFuseWrite && kind != TOperationKind::opProgram))
        return options;
    const TFuseWriteGuard::TNamedBytes read = m_fuseGuard.lastNamedRead(options.part);
    for (TNamedFuse& fuse : options.namedFuses) {
        const TNamedFuseByte* byte = nullptr;
        for (const TNamedFuseByte& each : facts->namedFuses) {
            if (each.memory == fuse.memory)
                byte = &each;
        }
        if (!byte || !read.contains(byte->name) || read.value(byte->name) == fuse.value)
            fuse.present = false;
    }
    return options;
}

bool TSession::choosePart(const QString& part)
{
    m_model->setPart(part);
    return m_model->loadFuseDefaults();
}

void TSession::chooseAdapter(const QString& adapter)
{
    m_adapterTouched = true;
    m_model->setAdapter(adapter);
    m_model->setBaud(0);
}

bool TSession::confirmFuseWrite(TOperationKind kind)
{
    if (kind != TOperationKind::opProgram && kind != TOperationKind::opFuseWrite)
        return true;
    const TCommandOptions options = commandOptions();
    QStringList consequences;
    if (options.namedFuses.empty()) {
        consequences = m_fuseGuard.consequences(
            options.part, WrittenFuseBytes(options, kind), VerifiesBeforeLock(options, kind), options.bitClockUs);
    } else if (const TDeviceFacts* facts = DeviceFactsForCode(options.part); facts && facts->avrdudeOnly) {
        consequences = AvrdudeOnlyWriteConsequences(*facts, WrittenNamedFuses(withRawBytesAsRead(options, kind), kind),
            m_fuseGuard.lastNamedRead(options.part));
    } else if (facts) {
        consequences
            = m_fuseGuard.namedConsequences(options.part, NamedWrites(*facts, WrittenNamedFuses(options, kind)));
    }
    return consequences.isEmpty()
        || m_questions->ask(TSessionQuestions::sqFuseWrite, TFuseWriteGuard::QuestionText(consequences));
}

bool TSession::confirmErase()
{
    // The erase that unlocks a locked chip takes everything with it, so it asks.
    return m_lockedPart.isEmpty() || m_lockedPart != commandOptions().part
        || m_questions->ask(TSessionQuestions::sqEraseLocked, TRunFollowUp::EraseLockedQuestion());
}

bool TSession::start(TOperationKind kind)
{
    // A run started with the adapter shown: the starting choice is no longer changed for it.
    m_adapterTouched = true;
    m_chipImageFile.clear();
    if (kind == TOperationKind::opProgram)
        prepareFlashElf();
    if (!confirmFuseWrite(kind))
        return false;
    const TCommandOptions options = runOptions(kind);
    if (kind == TOperationKind::opFuseWrite && !options.namedFuses.empty()
        && WrittenNamedFuses(options, kind).empty()) {
        if (const TDeviceFacts* facts = DeviceFactsForCode(options.part); facts && facts->avrdudeOnly) {
            emit output(tr("%1 没有要写入的字节：QELTA 只写读出之后改过的字节，请先读出芯片。").arg(facts->device));
            return false;
        }
    }
    m_operation->start(options, kind, m_paths.settingsPath());
    return true;
}

void TSession::takeFlashFile()
{
    const QString flash = m_model->flashFile();
    if (m_model->flashIsElf() || !TElfFile::IsElfFile(flash))
        return;
    takeElf(flash);
}

void TSession::loadFuseFile(const QString& fileName)
{
    if (m_model->hasNamedFuses())
        m_model->applyNamedFuseFile(ReadNamedFuseFile(fileName), QDir::toNativeSeparators(fileName));
    else
        m_model->applyFuseFile(ReadFuseFile(fileName));
}

bool TSession::LoadsRememberedFuseFile(const QString& fileName)
{
    return !fileName.isEmpty() && !TElfFile::IsElfFile(fileName) && QFileInfo::exists(fileName);
}

void TSession::takeElf(const QString& path)
{
    const bool fuseBytes = m_model->takeElfFlash(path);
    emit flashElfTaken(path, fuseBytes);
    const TDeviceFacts* facts = DeviceFactsForCode(m_model->part());
    if (!fuseBytes || !facts)
        return;
    // What the ELF's bytes mean, as a fuse read says it of the chip's.
    emit output(tr("“%1”的熔丝位和加密位：").arg(QDir::toNativeSeparators(path)));
    if (m_model->hasNamedFuses()) {
        for (const auto& [name, value] : m_model->namedFuseFile().bytes) {
            if (const TNamedFuseByte* byte = facts->namedByte(name))
                emit output(TFuseMeaning::NamedLine(*byte, value));
        }
        return;
    }
    const TFuseBytes bytes = m_model->presentBytes();
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (bytes[std::size_t(group)])
            emit output(TFuseMeaning::Line(*facts, group, bytes));
    }
}

void TSession::prepareFlashElf()
{
    // An ELF rebuilt since it was taken brings its new bytes, and one refused when it was named
    // (another chip was chosen then) is taken now: the question below is asked about the bytes
    // the chip is about to get. The chip may have changed since, so the ELF is checked again.
    const QString flash = m_model->flashFile();
    if (m_model->flashIsElf() ? m_model->elfFlashChanged() : TElfFile::IsElfFile(flash))
        takeElf(flash);
    m_model->checkElfFlash();
}

bool TSession::startMemoryFiles(const std::vector<TMemoryFile>& files, bool write, const TFuseBytes& bytes,
    const TFuseWriteGuard::TNamedBytes& named)
{
    m_adapterTouched = true;
    m_chipImageFile.clear();
    const TOperationKind kind = write ? TOperationKind::opProgram : TOperationKind::opRead;
    TCommandOptions options = runOptions(kind);
    if (write) {
        // avrdude verifies each memory right after writing it, and the lock file comes last.
        const bool verifiesBeforeLock
            = options.verify && std::any_of(files.begin(), files.end(), [](const TMemoryFile& file) {
                  return file.memory == QLatin1String("flash") || file.memory == QLatin1String("eeprom");
              });
        const QStringList consequences = named.isEmpty()
            ? m_fuseGuard.consequences(options.part, bytes, verifiesBeforeLock, options.bitClockUs)
            : m_fuseGuard.namedConsequences(options.part, named);
        if (!consequences.isEmpty()
            && !m_questions->ask(TSessionQuestions::sqFuseWrite, TFuseWriteGuard::QuestionText(consequences)))
            return false;
    } else {
        for (const TMemoryFile& file : files)
            RemoveLeftOverFile(file.file);
    }
    const TCommandLine line = BuildMemoryFilesLine(options, files, write);
    // The memory files are the run's only transfers: it leaves no fuse read-back and reads no
    // signature file of the buttons' runs, and its verdict looks for neither.
    options.fuse = false;
    options.lock = false;
    options.namedFuses.clear();
    options.signatureFile.clear();
    m_operation->startLine(line, options, kind, m_paths.settingsPath());
    return true;
}

const TDeviceFacts& TSession::chipImageFacts() const
{
    if (m_model->part().isEmpty())
        throw QeltaError(tr("请先选择芯片：整片芯片的映像按芯片读写。"));
    const TDeviceFacts* facts = DeviceFactsForCode(m_model->part());
    if (!facts)
        throw QeltaError(tr("程序没有 %1 的存储器资料，不能读写它的整片映像。").arg(m_model->part()));
    return *facts;
}

bool TSession::startChipImage(const QString& fileName, bool write)
{
    const TDeviceFacts& facts = chipImageFacts();
    m_paths.createDataFolder();
    const QString folder = DataFilePath(commandOptions(), QString());
    bool started = false;
    if (!write) {
        started = startMemoryFiles(ChipImageReadFiles(facts, folder), false);
    } else {
        // Read whole and checked first: a file of another chip, or with bytes outside this chip's
        // memories, is refused before anything is asked or written.
        const TChipImage image = TChipImage::ReadFile(fileName, facts);
        started = startMemoryFiles(image.writeMemoryFiles(folder), true, image.fuseBytes(), image.namedFuseBytes());
    }
    if (started)
        m_chipImageFile = fileName;
    return started;
}

void TSession::saveChipImage(const QString& fileName)
{
    const TChipImage image
        = TChipImage::FromMemoryFiles(chipImageFacts(), DataFilePath(m_operation->options(), QString()));
    const QString reason = WriteFileAtomically(fileName, image.toText());
    if (!reason.isEmpty())
        throw QeltaError(tr("无法保存芯片映像“%1”：%2").arg(QDir::toNativeSeparators(fileName), reason));
    emit output(tr("整片芯片已保存到“%1”：%2").arg(QDir::toNativeSeparators(fileName), image.summary()));
}

QStringList TSession::startFailureHints() const
{
    return TFailureExplainer::texts(TFailureExplainer::explainStartFailure(m_avrdude, m_paths.settingsPath()));
}

std::optional<TRunAgain> TSession::finishRun()
{
    const TChipVerdict& verdict = m_operation->verdict();
    const QString chipImage = std::exchange(m_chipImageFile, QString());
    for (const QString& failure : verdict.fileFailures)
        emit output(failure);
    // The hints come last, also when the read-back reports an error.
    const auto hints = [this, &verdict] {
        for (const QString& hint : verdict.endLines())
            emit output(hint);
    };
    try {
        if (verdict.kind == TOperationKind::opRead || verdict.kind == TOperationKind::opFuseRead)
            applyFuseReadback(verdict.readback);
    } catch (...) {
        hints();
        throw;
    }
    hints();
    if (verdict.outcome == TChipVerdict::Stopped)
        return std::nullopt;
    learnFromRun(verdict);
    if (!chipImage.isEmpty() && verdict.kind == TOperationKind::opRead && verdict.passed())
        saveChipImage(chipImage);
    std::optional<TRunAgain> again = followUp(verdict);
    // A retry of the same run (at a slower clock) is the whole-chip run again, not a button's.
    if (again && again->kind == verdict.kind)
        again->chipImage = chipImage;
    return again;
}

void TSession::learnFromRun(const TChipVerdict& verdict)
{
    // A lock key a passed run wrote is the chip's now: the same key is not written (nor asked
    // about) again.
    if (verdict.passed() && (verdict.kind == TOperationKind::opFuseWrite || verdict.kind == TOperationKind::opProgram)
        && m_operation->options().part == m_model->part()) {
        for (const TNamedFuse& fuse : WrittenNamedFuses(m_operation->options(), verdict.kind)) {
            for (int index = 0; fuse.size > 1 && index < m_model->fuseByteCount(); ++index) {
                if (m_model->fuseByteState(index).memory == fuse.memory)
                    m_model->takeNamedRead(index, fuse.value, true);
            }
        }
    }
    // Which chip a run found locked, until an erase passes.
    const QString part = m_operation->options().part;
    if (verdict.followUp.kind == TRunFollowUp::fuEraseLocked)
        m_lockedPart = part;
    else if (verdict.kind == TOperationKind::opErase && verdict.passed() && m_lockedPart == part)
        m_lockedPart.clear();
    if (verdict.kind != TOperationKind::opDetect || !verdict.signature)
        return;
    const TChipSignature& detected = *verdict.signature;
    if (detected.outcome != TChipSignature::csNoFile || verdict.hints.isEmpty())
        emit output(detected.text());
    if (detected.outcome == TChipSignature::csFound && detected.part != m_model->part()) {
        choosePart(detected.part);
        emit partChosen();
    }
}

std::optional<TRunAgain> TSession::followUp(const TChipVerdict& verdict)
{
    const TRunFollowUp& offer = verdict.followUp;
    static const std::pair<TRunFollowUp::TKind, TSessionQuestions::TQuestion> questions[] = {
        { TRunFollowUp::fuSlowerClock, TSessionQuestions::sqSlowerClock },
        { TRunFollowUp::fuSelectChip, TSessionQuestions::sqSelectChip },
        { TRunFollowUp::fuReadSignature, TSessionQuestions::sqReadSignature },
        { TRunFollowUp::fuEraseLocked, TSessionQuestions::sqUnlockByErase },
    };
    const auto asked = std::find_if(
        std::begin(questions), std::end(questions), [&offer](const auto& pair) { return pair.first == offer.kind; });
    if (asked == std::end(questions) || !m_questions->ask(asked->second, offer.question()))
        return std::nullopt;
    switch (offer.kind) {
    case TRunFollowUp::fuSlowerClock:
        m_model->setBitClockUs(offer.bitClockUs);
        return TRunAgain { verdict.kind, true, {} };
    case TRunFollowUp::fuSelectChip:
        choosePart(offer.part);
        emit partChosen();
        return std::nullopt;
    case TRunFollowUp::fuReadSignature:
        return TRunAgain { TOperationKind::opDetect, true, {} };
    case TRunFollowUp::fuEraseLocked:
        return TRunAgain { TOperationKind::opErase, false, {} }; // asked just now
    case TRunFollowUp::fuNone:
        break;
    }
    return std::nullopt;
}

void TSession::applyFuseReadback(const TFuseReadback& readback)
{
    if (m_model->hasNamedFuses()) {
        applyNamedFuseReadback(readback);
        return;
    }
    // A byte counts as read from the chip only when avrdude ended well, nobody stopped it and
    // its file held a number: a failed run never makes a risky setting look safe.
    const int groups = std::min(m_model->fuseByteCount(), FuseGroupCount);
    for (int group = 0; group < groups; ++group) {
        if (readback.values[std::size_t(group)] && m_model->bytePresent(group))
            m_model->setFuseByte(group, *readback.values[std::size_t(group)]);
    }
    // What each byte read means, one console line each, in words for the device avrdude read.
    const QString part = m_operation->options().part;
    const TDeviceFacts* facts = DeviceFactsForCode(part);
    for (int group = 0; group < FuseGroupCount; ++group) {
        const std::optional<std::uint8_t>& value = readback.fromChip[std::size_t(group)];
        if (!value)
            continue;
        m_fuseGuard.recordRead(part, group, *value);
        if (facts)
            emit output(TFuseMeaning::Line(*facts, group, readback.fromChip));
    }
    if (!readback.firstError.isEmpty())
        throw QeltaError(readback.firstError);
}

void TSession::applyNamedFuseReadback(const TFuseReadback& readback)
{
    // The bytes go to the model only while it holds the chip the run read; a chip chosen while
    // avrdude ran keeps its own. The console and the guard take them in any case.
    const QString part = m_operation->options().part;
    if (const TDeviceFacts* facts = DeviceFactsForCode(part)) {
        const bool sameChip = part == commandOptions().part && m_model->hasNamedFuses();
        for (const TNamedReadback& byte : NamedReadback(*facts, m_operation->options().namedFuses, readback)) {
            const int index = m_model->namedIndex(byte.name);
            if (byte.value && sameChip && index >= 0)
                m_model->takeNamedRead(index, *byte.value, byte.fromChip.has_value());
            if (!byte.fromChip)
                continue;
            m_fuseGuard.recordNamedRead(part, byte.name, *byte.fromChip);
            emit output(TFuseMeaning::NamedLine(facts->device, *facts->namedByte(byte.name), *byte.fromChip));
        }
    }
    if (!readback.firstError.isEmpty())
        throw QeltaError(readback.firstError);
}

TPortList TSession::fillPortList()
{
    TPortList list;
    const QString adapter = m_model->adapter();
    const TAdapter* known = FindAdapter(adapter);
    list.other = !adapter.isEmpty() && !known;
    list.serial = IsSerialAdapter(adapter) || list.other;
    list.usb = known && known->port == TPortKind::Usb;
    const QString remembered = m_model->serialPort();
    if (!list.serial) {
        for (const QString& item : PortItems(adapter))
            list.items.push_back({ item, QString() });
        list.current = list.items.isEmpty() ? -1 : 0;
        // A USB adapter may be named by its serial number, typed in: one of two of a kind.
        if (list.usb && IsUsbSerialNumberPort(remembered))
            list.editText = remembered;
        m_model->setPortText(!list.editText.isEmpty() ? list.editText
                : list.current >= 0                   ? list.items.first().text
                                                      : QString());
        return list;
    }
    fillSerialPortList(list);
    return list;
}

void TSession::fillSerialPortList(TPortList& list)
{
    const QString remembered = m_model->serialPort();
    if (list.other) {
        list.items.push_back({ tr("（不指定）"), QString() });
        list.items.push_back({ QStringLiteral("usb"), QStringLiteral("usb") });
    }
    for (const TSerialPort& port : m_serialPorts())
        list.items.push_back({ port.itemText(), port.name });
    QString chosen = IsUsbSerialNumberPort(remembered) && !list.other ? QString() : remembered;
    if (chosen.isEmpty() && !list.other && !list.items.isEmpty())
        chosen = list.items.first().port;
    for (int index = 0; index < list.items.size() && list.current < 0; ++index)
        list.current = list.items[index].port == chosen ? index : -1;
    if (list.current < 0 && !chosen.isEmpty()) {
        // A port that is not there now stays chosen, by its name: it is never swapped for another.
        list.items.push_back({ chosen, chosen });
        list.current = int(list.items.size()) - 1;
    }
    const TPortListItem shown = list.current >= 0 ? list.items[list.current] : TPortListItem();
    m_model->setSerialPort(shown.port);
    m_model->setPortText(shown.text);
    list.baud = m_model->effectiveBaud();
}

QString TSession::typeUsbPort(const QString& text, const QString& usbItem)
{
    const QString port = UsbPortForText(text);
    m_model->setSerialPort(port);
    return port.isEmpty() ? usbItem : port;
}

bool TSession::choosePort(const QString& port, const QString& text)
{
    if (!IsSerialAdapter(m_model->adapter()) && FindAdapter(m_model->adapter()))
        return false;
    m_model->setSerialPort(port);
    m_model->setPortText(text);
    return true;
}

void TSession::chooseBaud(int baud) { m_model->setBaud(baud == DefaultBaud(m_model->adapter()) ? 0 : baud); }

QString TSession::missingSerialPortMessage() const
{
    const QString port = m_model->serialPort();
    const bool serial = IsSerialAdapter(m_model->adapter()) || !FindAdapter(m_model->adapter());
    if (!serial || port.isEmpty() || !IsLocalSerialPort(port) || SerialPortPresent(port))
        return QString();
    return tr("上次使用的串口 %1 现在不存在：请插上编程器，或者在端口列表中另选一个串口。").arg(port);
}

void TSession::ensureProgrammerProbe()
{
    if (m_programmerProbe)
        return;
    m_programmerProbe = new TAvrdudeProgrammerProbe(this);
    connect(m_programmerProbe, &TAvrdudeProgrammerProbe::probed, this, &TSession::startingProgrammerProbed);
}

void TSession::chooseStartingProgrammer()
{
    // An adapter read from a settings file is the user's or the administrators' choice.
    if (!m_firstStart)
        return;
    if (!m_pluggedRead)
        refreshPlugged();
    // A plugged adapter is the one the user has at hand, whether or not it works yet (the
    // console says what it needs): one that can be used first.
    QString plugged;
    for (const TPluggedAdapter& one : std::as_const(m_plugged)) {
        if (one.kind != TPluggedKind::Adapter || one.adapterIds.isEmpty())
            continue;
        if (plugged.isEmpty() || one.problem == TPluggedProblem::None)
            plugged = one.adapterIds.first();
        if (one.problem == TPluggedProblem::None)
            break;
    }
    if (!plugged.isEmpty()) {
        takeStartingAdapter(plugged);
        return;
    }
    if (!m_pluggedSystem.parallelPort) {
        takeStartingAdapter(QStringLiteral("usbasp"));
        return;
    }
    ensureProgrammerProbe();
    m_programmerProbe->start(m_avrdude);
}

void TSession::takeStartingAdapter(const QString& adapter)
{
    if (m_adapterTouched || m_closing || m_model->adapter() != QLatin1String("pony-stk200")
        || adapter == m_model->adapter())
        return;
    m_model->setAdapter(adapter);
    m_model->setBaud(0);
    emit adapterChosen();
}

void TSession::setPluggedSource(std::function<QList<TUsbDevice>()> source, const TPluggedSystem& system)
{
    m_usbDevices = std::move(source);
    m_pluggedSystem = system;
}

void TSession::refreshPlugged()
{
    m_plugged = FindPluggedAdapters(m_usbDevices(), m_pluggedSystem.windows);
    m_pluggedRead = true;
    QList<TPluggedAdapter> unusable;
    std::copy_if(m_plugged.cbegin(), m_plugged.cend(), std::back_inserter(unusable),
        [](const TPluggedAdapter& one) { return one.problem != TPluggedProblem::None; });
    // Nothing wrong says nothing: the list's marks show what is plugged.
    const QStringList lines
        = unusable.isEmpty() ? QStringList() : TPluggedAdapterText::report(unusable, m_pluggedSystem.windows);
    if (lines == m_pluggedProblemsSaid)
        return;
    m_pluggedProblemsSaid = lines;
    for (const QString& line : lines)
        emit output(line);
}

bool TSession::isPlugged(const QString& adapter) const
{
    return std::any_of(m_plugged.cbegin(), m_plugged.cend(), [&](const TPluggedAdapter& one) {
        return one.kind == TPluggedKind::Adapter && one.adapterIds.contains(adapter);
    });
}

void TSession::startingProgrammerProbed()
{
    if (m_otherProgrammerWanted) {
        emit otherProgrammersKnown();
        return;
    }
    // Only while the model still holds the adapter it started with: once the user picked one
    // or ran avrdude with it, that stays.
    const std::optional<QStringList>& programmers = m_programmerProbe->programmers();
    if (!m_firstStart || !programmers || programmers->contains(QStringLiteral("pony-stk200")) || m_adapterTouched
        || m_closing || m_model->adapter() != QLatin1String("pony-stk200"))
        return;
    takeStartingAdapter(QStringLiteral("usbasp"));
}

std::optional<QStringList> TSession::otherProgrammers()
{
    if (!m_programmerProbe || m_programmerProbe->isProbing()) {
        // avrdude is asked in the background; the list follows when it has answered.
        m_otherProgrammerWanted = true;
        ensureProgrammerProbe();
        if (!m_programmerProbe->isProbing())
            m_programmerProbe->start(m_avrdude);
        return std::nullopt;
    }
    m_otherProgrammerWanted = false;
    return m_programmerProbe->programmers().value_or(QStringList());
}

void TSession::chooseOtherProgrammer(const QString& chosen, const QStringList& programmers)
{
    // Only an id avrdude listed is ever passed as one.
    if (!chosen.isEmpty() && programmers.contains(chosen) && IsProgrammerIdText(chosen))
        chooseAdapter(chosen);
}
