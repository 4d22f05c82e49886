// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "settings/Language.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The language is settled before anything is built: config.ini's
    // "language" key, else the system's language. The window keeps it.
    const QString appDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // Where config.ini lives for this program folder and user, decided once
    // for the language and the window.
    const TAppPaths paths = TAppPaths::ForProgramFolder(appDir);
    const TTranslation translation(ChooseLanguage(paths.settingsSourcePath()));
    // The application's title (task bar, error boxes). Set as the name, not
    // the display name, which Qt would append to the window's caption.
    QApplication::setApplicationName(ApplicationTitle());
    // Ties the window to the menu entry (qelta.desktop) and its icon on Wayland.
    QApplication::setDesktopFileName(QStringLiteral("qelta"));
    TMainForm MainForm(paths, nullptr);
    MainForm.show();
    return app.exec();
}
