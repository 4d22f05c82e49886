// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppIcon.h"

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int size : { 16, 32, 64 })
        icon.addFile(QStringLiteral(":/icons/qelta-%1.png").arg(size), QSize(size, size));
    return icon;
}
