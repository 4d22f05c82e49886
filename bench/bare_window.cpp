// SPDX-License-Identifier: GPL-3.0-or-later
// A reference for the start-up benchmark: the least a Qt Widgets program does to show a window of
// the main window's size with one label where the fuse labels sit.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(519, 503);
    auto* label = new QLabel(QStringLiteral("0xFF"), &window);
    label->setGeometry(74, 140, 26, 13);
    window.show();
    return app.exec();
}
