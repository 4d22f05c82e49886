#include "app/MainForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The application's title (task bar, error boxes). Set as the name, not
    // the display name, which Qt would append to the window's caption.
    QApplication::setApplicationName(QStringLiteral("AVR烧写软件"));
    TMainForm MainForm;
    MainForm.show();
    return app.exec();
}
