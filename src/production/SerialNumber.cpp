// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/SerialNumber.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <limits>
#include <map>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

quint64 PowerOfTen(int exponent)
{
    quint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// Makes a rename in the folder durable: without it a power failure right after the rename
// may bring back the old state file, and with it numbers already on chips. Empty on success.
QString SyncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems can't sync a folder at all and say so; they have nothing to sync.
    if (result != 0 && error != EINVAL && error != ENOTSUP)
        return qt_error_string(error);
#else
    Q_UNUSED(folder)
#endif
    return QString();
}

QByteArray JoinNumbers(const std::set<quint64>& numbers)
{
    QByteArray text;
    for (quint64 number : numbers) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(number);
    }
    return text;
}

// Plain decimal digits only: no sign, no blanks, no other base.
std::optional<quint64> ParseNumber(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

} // namespace

bool SerialFits(quint64 value, const TSerialLayout& layout)
{
    const std::optional<quint64> largest = LargestSerial(layout);
    return largest && value <= *largest;
}

std::optional<quint64> LargestSerial(const TSerialLayout& layout)
{
    if (layout.size < 1 || layout.size > 8)
        return std::nullopt;
    if (layout.format == TSerialFormat::AsciiDecimal)
        return PowerOfTen(layout.size) - 1;
    if (layout.size == 8)
        return std::numeric_limits<quint64>::max();
    return (quint64(1) << (8 * layout.size)) - 1;
}

QByteArray EncodeSerial(quint64 value, const TSerialLayout& layout)
{
    if (layout.size < 1 || layout.size > 8)
        throw QeltaError(QCoreApplication::translate("SerialNumber", "序列号的长度应为 1 到 8 个字节，而不是 %1 个").arg(layout.size));
    if (!SerialFits(value, layout))
        throw QeltaError(QCoreApplication::translate("SerialNumber", "序列号 %1 放不进 %2 个字节").arg(value).arg(layout.size));
    QByteArray bytes;
    switch (layout.format) {
    case TSerialFormat::AsciiDecimal:
        return QByteArray::number(value).rightJustified(layout.size, '0');
    case TSerialFormat::LittleEndian:
        for (int i = 0; i < layout.size; ++i)
            bytes.append(char(value >> (8 * i)));
        break;
    case TSerialFormat::BigEndian:
        for (int i = layout.size - 1; i >= 0; --i)
            bytes.append(char(value >> (8 * i)));
        break;
    }
    return bytes;
}

TSerialPool::TSerialPool(QString statePath, quint64 start, quint64 step, std::optional<quint64> last)
    : m_path(std::move(statePath))
    , m_start(start)
    , m_step(step)
    , m_last(last)
{
}

TSerialPool::~TSerialPool() = default;

void TSerialPool::load()
{
    if (m_step == 0)
        throw QeltaError(tr("序列号的步长不能为 0"));
    if (!m_lock) {
        auto lock = std::make_unique<QLockFile>(m_path + QLatin1String(".lock"));
        // Only a lock whose program is gone is stale, however long a run takes.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            if (lock->error() == QLockFile::LockFailedError)
                throw QeltaError(tr("序列号状态文件“%1”正由另一个程序使用").arg(Native(m_path)));
            throw QeltaError(tr("无法锁定序列号状态文件“%1”").arg(Native(m_path)));
        }
        m_lock = std::move(lock);
    }

    TState state;
    const TFileRead file = ReadRegularFile(m_path, MaxStateFileSize);
    switch (file.status) {
    case TFileReadStatus::Missing:
        state.next = m_start;
        break;
    case TFileReadStatus::NotRegular:
        throw QeltaError(tr("无法读取序列号状态文件“%1”：它不是普通文件").arg(Native(m_path)));
    case TFileReadStatus::Failed:
        throw QeltaError(tr("无法读取序列号状态文件“%1”：%2").arg(Native(m_path), file.error));
    case TFileReadStatus::Ok:
        if (!file.complete)
            throw QeltaError(tr("序列号状态文件“%1”太大，不像是状态文件").arg(Native(m_path)));
        state = parse(file.data);
        break;
    }

    QList<quint64> skippedNow(state.pending.begin(), state.pending.end());
    if (!skippedNow.isEmpty()) {
        state.skipped.insert(state.pending.begin(), state.pending.end());
        state.pending.clear();
        save(state);
    }
    m_state = state;
    m_skippedAtLoad = skippedNow;
    m_loaded = true;
}

std::optional<quint64> TSerialPool::take()
{
    ensureLoaded();
    TState state = m_state;
    quint64 serial = 0;
    if (!state.free.empty()) {
        serial = *state.free.begin();
        if (m_last && serial > *m_last)
            return std::nullopt;
        state.free.erase(state.free.begin());
    } else {
        if (!state.next || (m_last && *state.next > *m_last))
            return std::nullopt;
        serial = *state.next;
        if (serial > std::numeric_limits<quint64>::max() - m_step)
            state.next.reset();
        else
            state.next = serial + m_step;
    }
    state.pending.insert(serial);
    save(state);
    m_state = state;
    return serial;
}

void TSerialPool::passed(quint64 serial) { finish(serial, true); }

void TSerialPool::failed(quint64 serial) { finish(serial, false); }

void TSerialPool::finish(quint64 serial, bool good)
{
    ensureLoaded();
    if (m_state.pending.count(serial) == 0)
        throw QeltaError(tr("序列号 %1 不在待定列表中").arg(serial));
    TState state = m_state;
    state.pending.erase(serial);
    if (!good)
        state.free.insert(serial);
    save(state);
    m_state = state;
}

void TSerialPool::ensureLoaded()
{
    if (!m_loaded)
        load();
}

TSerialPool::TState TSerialPool::parse(const QByteArray& text) const
{
    TState state;
    std::set<QByteArray> seenKeys;
    // Where each number of the lists was given, to name the line of a misfit.
    std::map<quint64, int> listed;
    int lineNumber = 0;
    int nextLine = 0;
    const auto fail = [this](int line, const QString& what) {
        return QeltaError(tr("序列号状态文件“%1”第 %2 行：%3").arg(Native(m_path)).arg(line).arg(what));
    };
    for (const QByteArray& rawLine : text.split('\n')) {
        ++lineNumber;
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            throw fail(lineNumber, tr("不是“名称=值”的形式"));
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key != "next" && key != "free" && key != "pending" && key != "skipped")
            throw fail(lineNumber, tr("未知的名称“%1”").arg(QString::fromUtf8(key)));
        if (!seenKeys.insert(key).second)
            throw fail(lineNumber, tr("“%1”出现了两次").arg(QString::fromLatin1(key)));
        if (key == "next") {
            nextLine = lineNumber;
            if (value == "none")
                continue;
            const std::optional<quint64> number = ParseNumber(value);
            if (!number)
                throw fail(lineNumber, tr("“%1”不是有效的序列号").arg(QString::fromUtf8(value)));
            state.next = number;
            continue;
        }
        std::set<quint64>& list = key == "free" ? state.free : key == "pending" ? state.pending : state.skipped;
        if (value.isEmpty())
            continue;
        for (const QByteArray& item : value.split(',')) {
            const std::optional<quint64> number = ParseNumber(item.trimmed());
            if (!number)
                throw fail(lineNumber, tr("“%1”不是有效的序列号").arg(QString::fromUtf8(item.trimmed())));
            const auto [where, isNew] = listed.emplace(*number, lineNumber);
            if (!isNew)
                throw fail(lineNumber, tr("号码 %1 在第 %2 行已经出现过").arg(*number).arg(where->second));
            list.insert(*number);
        }
    }
    if (nextLine == 0)
        throw QeltaError(tr("序列号状态文件“%1”缺少“next=”一行").arg(Native(m_path)));
    // Every number of the lists was handed out, so it lies below next.
    if (state.next) {
        const auto above = listed.lower_bound(*state.next);
        if (above != listed.end())
            throw fail(above->second,
                tr("号码 %1 不小于 next（%2），不可能已经发出").arg(above->first).arg(*state.next));
    }
    return state;
}

QByteArray TSerialPool::format(const TState& state) const
{
    QByteArray text;
    text += tr("# QELTA 的序列号状态：next 是从未发出的最小号码；free 是芯片失败后收回、将再发出的号码；"
               "pending 是正在编程的芯片的号码；skipped 是运行中断时仍待定、永不再用的号码。生产进行中请勿修改。")
                .toUtf8();
    text += '\n';
    text += "next=" + (state.next ? QByteArray::number(*state.next) : QByteArray("none")) + '\n';
    text += "free=" + JoinNumbers(state.free) + '\n';
    text += "pending=" + JoinNumbers(state.pending) + '\n';
    text += "skipped=" + JoinNumbers(state.skipped) + '\n';
    return text;
}

void TSerialPool::save(const TState& state) const
{
    QString error = WriteFileAtomically(m_path, format(state));
    if (error.isEmpty())
        error = SyncFolder(QFileInfo(m_path).absolutePath());
    if (!error.isEmpty())
        throw QeltaError(tr("无法写入序列号状态文件“%1”：%2").arg(Native(m_path), error));
}
