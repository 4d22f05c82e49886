// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/AvrdudeFiles.h"

#include "base/AppPaths.h"
#include "base/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <vector>
#endif

namespace {

#ifdef Q_OS_WIN
class TWindowsNames : public TFileNameSystem {
public:
    bool fitsCommandLine(const QString& name) const override
    {
        // A system set to UTF-8 as its ANSI code page passes every name.
        if (GetACP() == CP_UTF8)
            return true;
        const std::wstring wide = name.toStdWString();
        BOOL usedDefault = FALSE;
        const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), int(wide.size()), nullptr,
            0, nullptr, &usedDefault);
        return size > 0 && !usedDefault;
    }

    QString shortName(const QString& path) const override
    {
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
        if (size == 0)
            return QString();
        std::vector<wchar_t> buffer(size);
        const DWORD written = GetShortPathNameW(wide.c_str(), buffer.data(), size);
        if (written == 0 || written >= size)
            return QString();
        return QString::fromWCharArray(buffer.data(), int(written));
    }
};
#else
class TWindowsNames : public TFileNameSystem {
public:
    bool fitsCommandLine(const QString&) const override { return true; }
    QString shortName(const QString&) const override { return QString(); }
};
#endif

QString WithoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

} // namespace

const TFileNameSystem& TFileNameSystem::native()
{
    static const TWindowsNames names;
    return names;
}

TAvrdudeFiles::TAvrdudeFiles(const TFileNameSystem& system)
    : m_system(system)
{
}

TAvrdudeFiles::~TAvrdudeFiles()
{
    // Private copies never outlive the runner; written files that were not
    // moved (the run was abandoned) are left where avrdude wrote them.
    for (const TPrivateFile& file : m_private) {
        if (file.userPath.isEmpty())
            QFile::remove(file.privatePath);
    }
}

TAvrdudeFiles::TScratchName TAvrdudeFiles::scratchName(const QString& scratchDir, const QString& userPath) const
{
    const QString folder = QDir::toNativeSeparators(WithoutTrailingSeparator(scratchDir));
    QString passedFolder = folder;
    if (!m_system.fitsCommandLine(folder)) {
        const QString shortFolder = m_system.shortName(folder);
        if (!shortFolder.isEmpty() && m_system.fitsCommandLine(shortFolder))
            passedFolder = shortFolder;
    }
    // The user's suffix when it is plain ASCII, else none: avrdude reads the
    // format from the argument, not from the name.
    QString suffix = QFileInfo(userPath).suffix();
    for (const QChar c : suffix) {
        if (c.unicode() > 0x7E || !c.isLetterOrNumber())
            suffix.clear();
    }
    const QString name = QStringLiteral("qelta-avrdude-%1%2")
                             .arg(m_private.size() + 1)
                             .arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return { folder + QDir::separator() + name, passedFolder + QDir::separator() + name };
}

QStringList TAvrdudeFiles::prepare(const TCommandLine& line, const QString& scratchDir)
{
    finish();
    m_renamed = false;
    QStringList arguments = line.arguments;
    for (const TCommandLine::TFile& file : line.files) {
        if (m_system.fitsCommandLine(file.fileName))
            continue;
        QString passed;
        if (!file.written) {
            const QString shortFile = m_system.shortName(file.fileName);
            if (!shortFile.isEmpty() && m_system.fitsCommandLine(shortFile))
                passed = shortFile;
        } else {
            const QFileInfo info(file.fileName);
            const QString shortFolder = m_system.shortName(info.absolutePath());
            const QString candidate = shortFolder + QDir::separator() + info.fileName();
            if (!shortFolder.isEmpty() && m_system.fitsCommandLine(candidate))
                passed = candidate;
        }
        if (passed.isEmpty()) {
            const QString reason = CreateFolder(WithoutTrailingSeparator(scratchDir));
            const TScratchName scratch = scratchName(scratchDir, file.fileName);
            QFile::remove(scratch.path);
            if (file.written) {
                m_private.append({ scratch.path, file.fileName });
            } else {
                QFile source(file.fileName);
                if (!reason.isEmpty() || !source.copy(scratch.path)) {
                    const QString why = reason.isEmpty() ? source.errorString() : reason;
                    finish();
                    throw QeltaError(QCoreApplication::translate("TAvrdudeFiles",
                        "无法把文件 \"%1\" 以 avrdude 能打开的名字复制到 \"%2\"：%3")
                                         .arg(file.fileName, QDir::toNativeSeparators(scratchDir), why));
                }
                m_private.append({ scratch.path, QString() });
            }
            passed = scratch.passed;
        }
        arguments[file.argument] = file.prefix + passed + file.suffix;
        m_renamed = true;
    }
    return arguments;
}

QStringList TAvrdudeFiles::finish()
{
    QStringList failures;
    for (const TPrivateFile& file : std::as_const(m_private)) {
        if (file.userPath.isEmpty()) {
            QFile::remove(file.privatePath);
            continue;
        }
        if (!QFileInfo::exists(file.privatePath))
            continue; // avrdude did not get as far as this file
        QFile::remove(file.userPath);
        QFile written(file.privatePath);
        if (!written.rename(file.userPath)) {
            failures << QCoreApplication::translate("TAvrdudeFiles", "无法把 \"%1\" 改名为 \"%2\"：%3")
                            .arg(QDir::toNativeSeparators(file.privatePath), file.userPath, written.errorString());
        }
    }
    m_private.clear();
    return failures;
}
