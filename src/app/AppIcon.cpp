// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>

#ifdef QELTA_SVG_ICON
#include <QSvgRenderer>

QIcon ApplicationIcon()
{
    QSvgRenderer drawing(QStringLiteral(":/qelta.svg"));
    QIcon icon;
    if (!drawing.isValid())
        return icon;
    for (const int size : { 16, 32, 64 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
#else
// A Qt without Qt SVG: the same picture, drawn beforehand (tools/render_icons.cpp).
QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : { 16, 32, 64 })
        icon.addFile(QStringLiteral(":/icons/qelta-%1.png").arg(size), QSize(size, size));
    return icon;
}
#endif
