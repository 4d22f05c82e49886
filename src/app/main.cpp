#include "app/MainForm.h"
#include "settings/Language.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The language is settled before anything is built: config.ini's
    // "language" key, else the system's language. The window keeps it.
    const QString appDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    const TTranslation translation(ChooseLanguage(SettingsFilePath(appDir)));
    // The application's title (task bar, error boxes). Set as the name, not
    // the display name, which Qt would append to the window's caption.
    QApplication::setApplicationName(ApplicationTitle());
    TMainForm MainForm;
    MainForm.show();
    return app.exec();
}
