// SPDX-License-Identifier: GPL-3.0-or-later
// The panel of a UPDI or TPI chip's named fuse bytes, a view of the setup model.
#include "app/NamedFusePanel.h"

#include "fuses/DeviceFacts.h"
#include "fuses/FuseMeaning.h"
#include "fuses/LockKey.h"
#include "operations/CommandLine.h"
#include "operations/SetupModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace {

// This role and FieldRole are kept on column 0 and ValueRole on column 1. Rows hold numbers rather
// than pointers, and fieldOf looks the field up anew each time.
constexpr int ByteRole = Qt::UserRole; // the model's index of the row's byte
constexpr int FieldRole = Qt::UserRole + 1; // the field's place in its byte's facts; -1: the byte's row
constexpr int ValueRole = Qt::UserRole + 2; // the value column's number: the field's value, or the byte

QString Hex(unsigned value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Subtracting 1 flips the lowest set bit and those below it, so the AND is 0 only if no other bit
// was set: 0x10 & 0x0F is 0, but 0x18 & 0x17 is 0x10. Zero would pass that test and is excluded
// first.
bool IsSingleBit(std::uint32_t mask) { return mask != 0 && (mask & (mask - 1)) == 0; }

// A flag: a single bit the header gives no value names for; a box in the row.
bool IsFlag(const TFuseField& field) { return field.values.empty() && IsSingleBit(field.mask); }

/** The editors of the value column: a list of the named values, or a number. */
class TValueDelegate : public QStyledItemDelegate {
public:
    TValueDelegate(TNamedFusePanel* panel)
        : QStyledItemDelegate(panel)
        , m_panel(panel)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QTreeWidgetItem* item = itemOf(index);
        const TFuseField* field = m_panel->fieldOf(item);
        if (field && !field->values.empty()) {
            auto* combo = new QComboBox(parent);
            for (const TFuseFieldValue& value : field->values)
                combo->addItem(
                    TNamedFusePanel::ValueText(*field, value.value), QVariant::fromValue(unsigned(value.value)));
            return combo;
        }
        auto* spin = new QSpinBox(parent);
        spin->setRange(0, field ? int(field->mask >> field->shift) : 255);
        return spin;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const unsigned value = index.data(ValueRole).toUInt();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int item = combo->findData(QVariant::fromValue(value));
            if (item < 0) // a value the chip does not name, read from a chip or loaded from a file
                combo->addItem(
                    TNamedFusePanel::ValueText(*m_panel->fieldOf(itemOf(index)), value), QVariant::fromValue(value));
            combo->setCurrentIndex(item < 0 ? combo->count() - 1 : item);
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            spin->setValue(int(value));
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The setup model takes the edit; its change sets the row's text.
        unsigned value = 0;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            value = combo->currentData().toUInt();
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            value = unsigned(spin->value());
        // The model argument is left unused on purpose: writing to the tree directly would let the
        // row and the setup model disagree.
        m_panel->edited(itemOf(index), value);
    }

private:
    QTreeWidgetItem* itemOf(const QModelIndex& index) const { return m_panel->itemOf(index); }

    TNamedFusePanel* m_panel;
};

} // namespace

TNamedFusePanel::TNamedFusePanel(TSetupModel* model, QWidget* parent)
    : QTreeWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("pnlNamedFuses"));
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(10);
    setUniformRowHeights(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wide enough for the longest field name; measuring every row at each chip switch costs more.
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    header()->resizeSection(0, indentation() + fontMetrics().horizontalAdvance(QStringLiteral("UPDIPINCFG")) + 24);
    header()->setStretchLastSection(true);
    setItemDelegateForColumn(1, new TValueDelegate(this));
    // One click on a value opens its list; the name column is not edited.
    setEditTriggers(
        QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // A flag's box was clicked.
        const TFuseField* field = fieldOf(item);
        if (m_showing || column != 1 || !field || !IsFlag(*field))
            return;
        const bool checked = item->checkState(1) == Qt::Checked;
        // A TPI configuration bit is on when it is 0 (programmed).
        edited(item, checked != field->activeLow ? 1U : 0U);
    });
    connect(m_model, &TSetupModel::fuseLayoutChanged, this, &TNamedFusePanel::rebuild);
    connect(m_model, &TSetupModel::fuseChanged, this, &TNamedFusePanel::showByte);
    rebuild();
}

// Finds a row by the names in column 0. An empty field name asks for the byte's own row; an
// unknown byte or field gives null.
QTreeWidgetItem* TNamedFusePanel::row(const QString& byte, const QString& field) const
{
    for (int top = 0; top < topLevelItemCount(); ++top) {
        QTreeWidgetItem* item = topLevelItem(top);
        if (item->text(0) != byte)
            continue;
        if (field.isEmpty())
            return item;
        for (int child = 0; child < item->childCount(); ++child) {
            if (item->child(child)->text(0) == field)
                return item->child(child);
        }
    }
    return nullptr;
}

QString TNamedFusePanel::valueText(const QString& byte, const QString& field) const
{
    const QTreeWidgetItem* item = row(byte, field);
    return item ? item->text(1) : QString();
}

// Applies the same limits as the editors: with mask 0x1C and shift 2, 7 is accepted and 8 refused.
// An unknown row also returns false. For a byte's own row the value replaces the whole byte, even
// one made of fields.
bool TNamedFusePanel::editField(const QString& byte, const QString& field, unsigned value)
{
    QTreeWidgetItem* item = row(byte, field);
    const TFuseField* f = fieldOf(item);
    if (!item || value > (f ? f->mask >> f->shift : 0xFFU))
        return false;
    edited(item, value);
    return true;
}

QString TNamedFusePanel::ValueText(const TFuseField& field, unsigned value)
{
    if (TLockKey::IsKeyField(field))
        return TLockKey::Words(field, value);
    // Microchip's common words in the window's language, its value name beside ("关闭（DIS）").
    if (const TFuseFieldValue* named = field.findValue(value))
        return TFuseMeaning::ValueWords(*named);
    return tr("保留值 %1").arg(Hex(value));
}

// Null means either that the row stands for a whole byte or that there is no such field; callers
// that must tell these apart check the item or byteIndexOf as well.
const TFuseField* TNamedFusePanel::fieldOf(const QTreeWidgetItem* item) const
{
    if (!item || !m_facts)
        return nullptr;
    const int index = byteIndexOf(item);
    const int field = item->data(0, FieldRole).toInt();
    if (index < 0 || field < 0)
        return nullptr;
    // Looked up by name, because the model's byte index need not match the position in the facts.
    const TNamedFuseByte* byte = m_facts->namedByte(m_model->fuseByteState(index).name);
    return byte && field < int(byte->fields.size()) ? &byte->fields[std::size_t(field)] : nullptr;
}

int TNamedFusePanel::byteIndexOf(const QTreeWidgetItem* item) const
{
    if (!item || item->treeWidget() != this)
        return -1;
    const QVariant index = item->data(0, ByteRole);
    // The count is checked again because the model may have fewer bytes now than when the row was
    // built.
    return index.isValid() && index.toInt() < m_model->fuseByteCount() ? index.toInt() : -1;
}

void TNamedFusePanel::edited(QTreeWidgetItem* item, unsigned value)
{
    const int index = byteIndexOf(item);
    if (index < 0)
        return;
    const TFuseField* field = fieldOf(item);
    const std::uint32_t byte = m_model->namedValue(index);
    m_model->setNamedValue(index, field ? field->withValue(byte, value) : value);
}

void TNamedFusePanel::rebuild()
{
    m_showing = true;
    clear();
    m_facts = m_model->hasNamedFuses() ? DeviceFactsForCode(m_model->effectivePart()) : nullptr;
    QList<QTreeWidgetItem*> rows;
    for (int index = 0; m_facts && index < m_model->fuseByteCount(); ++index) {
        const TNamedFuseByte* byte = m_facts->namedByte(m_model->fuseByteState(index).name);
        if (!byte)
            continue;
        auto* top = new QTreeWidgetItem(QStringList { byte->name, QString() });
        top->setData(0, ByteRole, index);
        top->setData(0, FieldRole, -1);
        QFont bold = font();
        bold.setBold(true);
        top->setFont(0, bold);
        top->setToolTip(0,
            m_facts->avrdudeOnly ? tr("avrdude 的熔丝内存 %1；QELTA 没有这个字节的资料。").arg(byte->memory)
                                 : byte->caption);
        if (TLockKey::IsKey(*byte)) {
            // The lock key is one row: locked or not, chosen from the keys the chip names.
            top->setData(0, FieldRole, 0);
            top->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
            rows << top;
            continue;
        }
        // A byte made of fields is edited field by field; APPEND, BOOTEND and the like as a number.
        top->setFlags(
            byte->fields.empty() ? Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
        for (std::size_t n = 0; n < byte->fields.size(); ++n) {
            const TFuseField& field = byte->fields[n];
            auto* child = new QTreeWidgetItem(top, QStringList { field.name, QString() });
            child->setData(0, ByteRole, index);
            child->setData(0, FieldRole, int(n));
            child->setToolTip(0, field.caption);
            child->setFlags(IsFlag(field) ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable
                                          : Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
        }
        rows << top;
    }
    addTopLevelItems(rows);
    if (m_facts && m_facts->avrdudeOnly) {
        // The bytes shown are stand-ins until the chip has been read: say so above them.
        auto* note = new QTreeWidgetItem(QStringList { tr("没有熔丝资料：只有 avrdude 的原始字节") });
        note->setToolTip(0,
            tr("QELTA 没有 %1 的熔丝资料，下面是 avrdude 的熔丝内存，原始字节。先“读出”芯片；"
               "写入时只写改过的字节，而且先问一声。")
                .arg(m_facts->device));
        note->setFlags(Qt::ItemIsEnabled);
        note->setData(0, ByteRole, -1);
        insertTopLevelItem(0, note);
        note->setFirstColumnSpanned(true);
        note->setForeground(0, palette().brush(QPalette::Disabled, QPalette::WindowText));
        note->setData(0, Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    expandAll();
    m_showing = false;
    for (int index = 0; index < m_model->fuseByteCount(); ++index)
        showByte(index);
}

void TNamedFusePanel::showByte(int index)
{
    if (!m_facts || index < 0 || index >= m_model->fuseByteCount())
        return;
    const TFuseByteState& state = m_model->fuseByteState(index);
    QTreeWidgetItem* top = row(state.name);
    if (!top)
        return;
    m_showing = true;
    const std::uint32_t byte = m_model->namedValue(index);
    top->setDisabled(!state.present);
    if (fieldOf(top)) { // the lock key, one row
        showRow(top, byte);
        top->setToolTip(1, TLockKey::Hex(byte));
        m_showing = false;
        return;
    }
    // A byte a loaded fuse settings file leaves out is neither written nor changed here.
    top->setText(1, state.present ? Hex(byte) : tr("不写入"));
    top->setData(1, ValueRole, byte);
    for (int child = 0; child < top->childCount(); ++child)
        showRow(top->child(child), byte);
    m_showing = false;
}

void TNamedFusePanel::showRow(QTreeWidgetItem* item, std::uint32_t byte)
{
    const TFuseField* field = fieldOf(item);
    if (!field)
        return;
    const unsigned value = field->valueIn(byte);
    item->setData(1, ValueRole, value);
    if (IsFlag(*field)) {
        const bool on = (value != 0) != field->activeLow;
        item->setCheckState(1, on ? Qt::Checked : Qt::Unchecked);
        item->setText(1, TFuseMeaning::FlagWords(*field, on));
    } else {
        item->setText(1, field->values.empty() ? QString::number(value) : ValueText(*field, value));
    }
    item->setToolTip(1, item->text(1));
}
