// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppIcon.h"

#include <QImageReader>

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : { 16, 32, 64 }) {
        const QPixmap picture = BuiltInPngPicture(QStringLiteral(":/icons/qelta-%1.png").arg(size));
        if (!picture.isNull())
            icon.addPixmap(picture);
    }
    return icon;
}

QPixmap BuiltInPngPicture(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
