// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Adapters.h"

const std::vector<TAdapter>& Adapters()
{
    static const std::vector<TAdapter> adapters {
        { "pony-stk200", "PonyProg", TPortKind::Parallel },
        { "usbasp", "USBasp", TPortKind::Usb },
    };
    return adapters;
}

const TAdapter* FindAdapter(const QString& id)
{
    for (const TAdapter& adapter : Adapters()) {
        if (id == QLatin1String(adapter.id))
            return &adapter;
    }
    return nullptr;
}

int AdapterIndex(const QString& id)
{
    const TAdapter* adapter = FindAdapter(id);
    return adapter ? int(adapter - Adapters().data()) : -1;
}

QString AdapterIdAt(int index)
{
    const std::vector<TAdapter>& adapters = Adapters();
    return index >= 0 && index < int(adapters.size()) ? QLatin1String(adapters[std::size_t(index)].id) : QString();
}

bool IsParallelAdapter(const QString& id)
{
    const TAdapter* adapter = FindAdapter(id);
    return adapter && adapter->port == TPortKind::Parallel;
}

QStringList PortItems(const QString& adapterId)
{
    if (IsParallelAdapter(adapterId))
        return { QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3") };
    return { QStringLiteral("USB") };
}
