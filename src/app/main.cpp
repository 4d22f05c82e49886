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
    // The window class (X11) and app id (Wayland) are the reverse-DNS name the
    // menu entry and the AppStream data carry, whatever the language; the
    // error boxes take the translated title themselves (ApplicationTitle).
    // Not the display name, which Qt would append to the window's caption.
    QApplication::setApplicationName(QStringLiteral(QELTA_APP_ID));
    QApplication::setDesktopFileName(QStringLiteral(QELTA_APP_ID));
    TMainForm MainForm(paths, nullptr);
    MainForm.show();
    return app.exec();
}
