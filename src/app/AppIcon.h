// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

/**
 * The program's icon (the chip with a flame that the menu entry shows too), at the sizes title
 * bars and task bars use. It comes from the PNG drawings of packaging/qelta.svg
 * (tools/render_icons.cpp) built into the program: drawing the SVG at start would load Qt SVG
 * and render three pictures before the window can show.
 */
QIcon ApplicationIcon();

/**
 * A PNG picture built into the program or into Qt; null when it is missing. Read as PNG outright:
 * a picture whose format Qt has to find out first makes Qt load every image plugin installed
 * (and Qt SVG and libjpeg with them) to ask each whether it can read it.
 */
QPixmap BuiltInPngPicture(const QString& path);
