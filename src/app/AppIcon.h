// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

/**
 * The program's icon (the chip with a flame that the menu entry shows too),
 * drawn from its SVG at the sizes title bars and task bars use. Drawn here
 * rather than through Qt's SVG icon plugin, which would first look through
 * every icon plugin at start.
 */
QIcon ApplicationIcon();
