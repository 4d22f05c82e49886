// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

/** How an adapter is reached: the kind of "-P" it takes. */
enum class TPortKind {
    Parallel, // LPT1..LPT3
    Usb, // "usb", or none
};

/** One programming adapter the program offers: what avrdude calls it and how it is reached. */
struct TAdapter {
    const char* id; // avrdude's programmer id: "usbasp"
    const char* name; // the adapter list's item: "USBasp"
    TPortKind port;
};

/**
 * The adapters in the order the adapter list shows them. The first two keep their places, so
 * that "programmer=0" and "programmer=1" in an older config.ini keep their meaning. Production
 * jobs and the window both look adapters up here.
 */
const std::vector<TAdapter>& Adapters();

/** The adapter avrdude knows by this id, null when the list has none. */
const TAdapter* FindAdapter(const QString& id);

/** The list index of the adapter with this avrdude id, -1 when the list has none. */
int AdapterIndex(const QString& id);

/** The avrdude id of the adapter at a list index; empty for an index outside the list. */
QString AdapterIdAt(int index);

/** Whether the adapter with this avrdude id sits on a parallel port (any id the list lacks does not). */
bool IsParallelAdapter(const QString& id);

/** The port list for an adapter: the three parallel ports, or "USB". */
QStringList PortItems(const QString& adapterId);
