// SPDX-License-Identifier: GPL-3.0-or-later
// The window's chip list: one row per chip, its avrdude id as the row's data, family headings.
#include "app/DeviceList.h"

#include "base/Adapters.h"
#include "base/Devices.h"

#include <QComboBox>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace {

// Devices of one group share a heading: the classic chips all, the others by family.
bool SameGroup(const TDevice& a, const TDevice& b)
{
    // The parts only avrdude knows stand apart, by the way they are reached.
    if (a.avrdudeOnly || b.avrdudeOnly)
        return a.avrdudeOnly == b.avrdudeOnly && a.chipInterface == b.chipInterface;
    if (a.chipInterface == TChipInterface::Isp && b.chipInterface == TChipInterface::Isp)
        return true;
    return QLatin1String(a.family) == QLatin1String(b.family);
}

/** Paints a heading above the first shown chip of each group. */
class THeadingDelegate : public QStyledItemDelegate {
public:
    THeadingDelegate(QListView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (headed(index.row()))
            size.rheight() += headingHeight(option);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!headed(index.row())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int heading = headingHeight(option);
        QRect top = option.rect;
        top.setHeight(heading);
        painter->save();
        painter->fillRect(top, option.palette.window());
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Disabled, QPalette::WindowText));
        painter->drawText(top.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
            TDeviceList::GroupTitle(*DeviceOfRow(index.row())));
        painter->restore();
        QStyleOptionViewItem item(option);
        item.rect.setTop(option.rect.top() + heading);
        QStyledItemDelegate::paint(painter, item, index);
    }

private:
    int headingHeight(const QStyleOptionViewItem& option) const { return QFontMetrics(option.font).height() + 4; }

    const TDevice* DeviceOfRow(int row) const
    {
        return FindDevice(m_view->model()->index(row, 0).data(TDeviceList::PartRole).toString());
    }

    // The first row of its group that is shown.
    bool headed(int row) const
    {
        const TDevice* device = DeviceOfRow(row);
        if (!device)
            return false;
        for (int before = row - 1; before >= 0; --before) {
            if (m_view->isRowHidden(before))
                continue;
            const TDevice* shown = DeviceOfRow(before);
            return !shown || !SameGroup(*shown, *device);
        }
        return true;
    }

    QListView* m_view;
};

} // namespace

void TDeviceList::Fill(QComboBox* list)
{
    // The table keeps a chip's place (a stored index means the chip it always meant), so the classic
    // chips added later come after the TPI ones there; the list shows each group together, in the order
    // its first chip has in the table, so that a heading stands once above all of its group.
    // The parts only the installed avrdude knows come after all of them, grouped alike.
    std::vector<const TDevice*> all;
    for (const TDevice& device : Devices())
        all.push_back(&device);
    all.insert(all.end(), AvrdudeOnlyDevices().begin(), AvrdudeOnlyDevices().end());
    std::vector<const TDevice*> shown;
    for (const TDevice* device : all) {
        // After the last chip of its group, or at the end for a group not yet shown.
        const auto last
            = std::find_if(shown.rbegin(), shown.rend(), [&](const TDevice* d) { return SameGroup(*d, *device); });
        shown.insert(last == shown.rend() ? shown.end() : last.base(), device);
    }
    for (const TDevice* each : shown) {
        const TDevice& device = *each;
        const QString part = QLatin1String(device.code);
        list->addItem(QLatin1String(device.name), part);
        const TDevice* same = DeviceForSignature(device.signature);
        if (same && same != &device)
            list->setItemData(
                list->count() - 1, tr("签名与 %1 相同，按 %1 识别").arg(QLatin1String(same->name)), Qt::ToolTipRole);
    }
    list->setCurrentIndex(-1);
    Decorate(list);
}

void TDeviceList::Decorate(QComboBox* list)
{
    auto* view = qobject_cast<QListView*>(list->view());
    if (!view)
        return;
    // Rows of different heights: each is asked for its own.
    view->setUniformItemSizes(false);
    view->setItemDelegate(new THeadingDelegate(view));
}

QString TDeviceList::GroupTitle(const TDevice& device)
{
    if (device.avrdudeOnly) {
        switch (device.chipInterface) {
        case TChipInterface::Isp:
            return tr("avrdude 的其他经典 AVR（ISP，熔丝只有原始字节）");
        case TChipInterface::Updi:
            return tr("avrdude 的其他 UPDI 芯片（熔丝只有原始字节）");
        case TChipInterface::Tpi:
            return tr("avrdude 的其他 TPI 芯片（熔丝只有原始字节）");
        case TChipInterface::Pdi:
            return tr("ATxmega（PDI，熔丝只有原始字节）");
        case TChipInterface::HighVoltage:
            return tr("只能高压编程的芯片（熔丝只有原始字节）");
        }
    }
    switch (device.chipInterface) {
    case TChipInterface::Isp:
        return tr("经典 AVR（ISP）");
    case TChipInterface::Updi:
        return tr("%1（UPDI）").arg(QLatin1String(device.family));
    case TChipInterface::Tpi:
        return tr("ATtiny4–104（TPI）");
    case TChipInterface::Pdi:
        return tr("%1（PDI）").arg(QLatin1String(device.family));
    case TChipInterface::HighVoltage:
        return tr("只能高压编程的芯片");
    }
    return QLatin1String(device.family);
}

int TDeviceList::ShowReachableBy(QComboBox* list, const QString& adapterId)
{
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    auto* view = qobject_cast<QListView*>(list->view());
    int leftOut = 0;
    for (int row = 0; row < list->count(); ++row) {
        const TDevice* device = FindDevice(list->itemData(row, PartRole).toString());
        const bool reached = !device || AdapterReaches(adapterId, device->chipInterface);
        leftOut += reached ? 0 : 1;
        if (view)
            view->setRowHidden(row, !reached);
        if (QStandardItem* item = model ? model->item(row) : nullptr)
            item->setEnabled(reached);
    }
    return leftOut;
}
