// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppPaths.h"

#include "base/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;
#endif
#include <qt_windows.h>
#include <shlobj.h>
#endif

namespace {

const QLatin1String kFolderName("qelta");
const QLatin1String kSettingsFileName("config.ini");

QString WithSeparator(const QString& folder)
{
    QString result = QDir::toNativeSeparators(folder);
    if (!result.endsWith(QDir::separator()))
        result += QDir::separator();
    return result;
}

QString UserFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + kFolderName;
}

#ifdef Q_OS_WIN
// The user's roaming application data folder (%APPDATA%): settings follow the
// user from machine to machine, as Windows programs' settings do. Qt names it
// only with the application's name appended, which here is the translated title.
QString RoamingFolder()
{
    PWSTR path = nullptr;
    QString result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        result = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return result;
}
#endif

void CreateOrThrow(QString folder)
{
    // Without the trailing separator a file in the folder's place is reported
    // as "not a directory" rather than as "exists".
    while (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);
    const QString reason = CreateFolder(folder);
    if (!reason.isEmpty())
        throw QeltaError(QCoreApplication::translate("TAppPaths", "无法创建文件夹 \"%1\"：%2")
                             .arg(QDir::toNativeSeparators(folder), reason));
}

} // namespace

TAppPaths TAppPaths::ForProgramFolder(const QString& appDir)
{
    // The user's folders are named GenericLocation/qelta rather than through
    // the application name, so that they do not follow the window class.
    const QString installedData = InstalledDataFolder(appDir);
    if (installedData.isEmpty() && IsFolderWritable(appDir))
        return TAppPaths(appDir, true, QString(), QString());
    QStringList shared;
    const QStringList configs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& folder : configs) {
        if (folder != own)
            shared << folder + QLatin1Char('/') + kFolderName;
    }
    const QString partDir = installedData.isEmpty() ? QString() : installedData + QStringLiteral("part");
#ifdef Q_OS_WIN
    // %APPDATA%\qelta for config.ini, %LOCALAPPDATA%\qelta for the files avrdude writes.
    const QString roaming = RoamingFolder();
    if (!roaming.isEmpty())
        return TAppPaths(appDir, false, roaming + QLatin1Char('/') + kFolderName,
            UserFolder(QStandardPaths::GenericDataLocation), partDir, shared);
#endif
    return TAppPaths(appDir, false, UserFolder(QStandardPaths::GenericConfigLocation),
        UserFolder(QStandardPaths::GenericDataLocation), partDir, shared);
}

TAppPaths::TAppPaths(const QString& appDir, bool appDirWritable, const QString& userConfigDir,
    const QString& userDataDir, const QString& partDir, const QStringList& sharedConfigDirs)
    : m_appDir(WithSeparator(appDir))
    , m_appDirWritable(appDirWritable)
    , m_configDir(appDirWritable ? m_appDir : WithSeparator(userConfigDir))
    , m_dataDir(appDirWritable ? m_appDir + QStringLiteral("bin") + QDir::separator() : WithSeparator(userDataDir))
    , m_partDir(partDir.isEmpty() ? m_appDir + QStringLiteral("part") + QDir::separator() : WithSeparator(partDir))
{
    if (!appDirWritable) {
        for (const QString& folder : sharedConfigDirs)
            m_sharedConfigDirs << WithSeparator(folder);
    }
}

QString TAppPaths::settingsPath() const { return m_configDir + kSettingsFileName; }

QString TAppPaths::settingsSourcePath() const
{
    const QString own = settingsPath();
    if (m_appDirWritable || QFileInfo::exists(own))
        return own;
    for (const QString& folder : m_sharedConfigDirs) {
        const QString shared = folder + kSettingsFileName;
        if (QFileInfo::exists(shared))
            return shared;
    }
    return own;
}

QString InstalledDataFolder(const QString& appDir)
{
    // Only a folder named lib/qelta without a part/ of its own, whose
    // share/qelta/part is there: the build folder and copies of it keep part/
    // beside the program.
    const QDir program(appDir);
    if (program.dirName() != kFolderName || QFileInfo::exists(program.filePath(QStringLiteral("part"))))
        return QString();
    QDir prefix(program);
    if (!prefix.cdUp() || prefix.dirName() != QLatin1String("lib") || !prefix.cdUp())
        return QString();
    const QString shared = prefix.filePath(QStringLiteral("share/qelta"));
    if (!QFileInfo(shared + QStringLiteral("/part")).isDir())
        return QString();
    return WithSeparator(shared);
}

void TAppPaths::createSettingsFolder() const
{
    if (!m_appDirWritable)
        CreateOrThrow(m_configDir);
}

void TAppPaths::createDataFolder() const
{
    if (!m_appDirWritable)
        CreateOrThrow(m_dataDir);
}

bool IsFolderWritable(const QString& folder)
{
#ifdef Q_OS_WIN
    // By default Qt reads only the read-only attribute, which no folder under
    // Program Files carries; the NTFS lookup asks the folder's access rights.
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    const QNtfsPermissionCheckGuard ntfs;
    return QFileInfo(folder).isWritable();
#else
    ++qt_ntfs_permission_lookup;
    const bool writable = QFileInfo(folder).isWritable();
    --qt_ntfs_permission_lookup;
    return writable;
#endif
#else
    // A stat and one access(W_OK). Root passes it for any local folder, so
    // an installed copy run as root keeps its files in its own folder.
    return QFileInfo(folder).isWritable();
#endif
}

QString CreateFolder(const QString& path)
{
#ifdef Q_OS_WIN
    const std::filesystem::path native(path.toStdWString());
#else
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
#endif
    std::error_code error;
    std::filesystem::create_directories(native, error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return QString();
}
