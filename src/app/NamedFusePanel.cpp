// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NamedFusePanel.h"

#include "fuses/DeviceFacts.h"
#include "operations/CommandLine.h"
#include "operations/SetupModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

QString Hex(unsigned value) { return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x")); }

bool IsSingleBit(std::uint32_t mask) { return mask != 0 && (mask & (mask - 1)) == 0; }

} // namespace

TNamedFusePanel::TNamedFusePanel(TSetupModel* model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("pnlNamedFuses"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Tab goes through the fields, not to the scrolling area around them.
    setFocusPolicy(Qt::NoFocus);
    // The panel is as wide as the four bit groups; long value captions are cut, not scrolled to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_model, &TSetupModel::fuseLayoutChanged, this, &TNamedFusePanel::rebuild);
    connect(m_model, &TSetupModel::fuseChanged, this, &TNamedFusePanel::showByte);
    rebuild();
}

QWidget* TNamedFusePanel::fieldControl(const QString& byte, const QString& field) const
{
    for (const TControl& control : m_controls) {
        if (control.field && control.field->name == field
            && m_model->fuseByteState(control.byteIndex).name == byte)
            return control.widget;
    }
    return nullptr;
}

QLabel* TNamedFusePanel::valueLabel(const QString& byte) const
{
    for (const TByteRow& row : m_rows) {
        if (row.name == byte)
            return row.value;
    }
    return nullptr;
}

QString TNamedFusePanel::ValueText(const TFuseField& field, unsigned value)
{
    if (const TFuseFieldValue* named = field.findValue(value))
        return named->caption.isEmpty() ? named->name : named->caption;
    return tr("保留值 %1").arg(Hex(value));
}

void TNamedFusePanel::rebuild()
{
    m_controls.clear();
    m_rows.clear();
    m_facts = m_model->hasNamedFuses() ? DeviceFactsForCode(PartOrFallback(m_model->part())) : nullptr;
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    int row = 0;
    for (int index = 0; m_facts && index < m_model->fuseByteCount(); ++index) {
        const TFuseByteState& state = m_model->fuseByteState(index);
        const TNamedFuseByte* byte = m_facts->namedByte(state.name);
        if (!byte)
            continue;
        auto* name = new QLabel(QStringLiteral("<b>%1</b>").arg(byte->name.toHtmlEscaped()), content);
        name->setToolTip(byte->caption);
        auto* value = new QLabel(content);
        value->setObjectName(QStringLiteral("lb") + byte->name);
        value->setToolTip(byte->caption);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
        m_rows.push_back({ byte->name, value });
        ++row;
        const auto add = [&](const TFuseField* field, QWidget* widget, const QString& caption) {
            widget->setObjectName(QStringLiteral("ctl%1_%2").arg(byte->name, field ? field->name : byte->name));
            if (!caption.isEmpty()) {
                auto* label = new QLabel(caption, content);
                label->setToolTip(field ? field->caption : byte->caption);
                label->setIndent(12);
                grid->addWidget(label, row, 0);
                grid->addWidget(widget, row, 1);
            } else {
                grid->addWidget(widget, row, 0, 1, 2);
            }
            widget->setToolTip(field ? field->caption : byte->caption);
            m_controls.push_back({ index, field, widget });
            ++row;
        };
        if (byte->fields.empty()) {
            // APPEND, BOOTEND, CODESIZE, BOOTSIZE: a size in blocks of the flash.
            auto* spin = new QSpinBox(content);
            spin->setRange(0, 255);
            add(nullptr, spin, tr("数值"));
            const TControl control = m_controls.back();
            connect(spin, &QSpinBox::valueChanged, this, [this, control](int v) { fieldEdited(control, unsigned(v)); });
        }
        for (const TFuseField& field : byte->fields) {
            const TFuseField* f = &field;
            if (!field.values.empty()) {
                auto* combo = new QComboBox(content);
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                combo->setMinimumContentsLength(10);
                for (const TFuseFieldValue& v : field.values)
                    combo->addItem(v.caption.isEmpty() ? v.name : v.caption, QVariant::fromValue(unsigned(v.value)));
                add(f, combo, field.name);
                const TControl control = m_controls.back();
                connect(combo, &QComboBox::activated, this, [this, control, combo](int item) {
                    fieldEdited(control, combo->itemData(item).toUInt());
                });
            } else if (IsSingleBit(field.mask)) {
                auto* box = new QCheckBox(field.name, content);
                add(f, box, QString());
                const TControl control = m_controls.back();
                connect(box, &QCheckBox::toggled, this, [this, control](bool checked) {
                    // A TPI configuration bit is on when it is 0 (programmed).
                    fieldEdited(control, (checked != control.field->activeLow) ? 1U : 0U);
                });
            } else {
                auto* spin = new QSpinBox(content);
                spin->setRange(0, int(field.mask >> field.shift));
                add(f, spin, field.name);
                const TControl control = m_controls.back();
                connect(spin, &QSpinBox::valueChanged, this, [this, control](int v) { fieldEdited(control, unsigned(v)); });
            }
        }
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    setWidget(content);
    // New controls join the window's tab order at its end; they belong where the panel is.
    QWidget* previous = this;
    for (const TControl& control : m_controls) {
        QWidget::setTabOrder(previous, control.widget);
        previous = control.widget;
    }
    for (int index = 0; index < m_model->fuseByteCount(); ++index)
        showByte(index);
}

void TNamedFusePanel::showByte(int index)
{
    if (!m_facts || index < 0 || index >= m_model->fuseByteCount())
        return;
    const TFuseByteState& state = m_model->fuseByteState(index);
    // A byte a loaded fuse settings file leaves out is neither written nor changed here.
    if (QLabel* label = valueLabel(state.name))
        label->setText(state.present ? Hex(unsigned(m_model->fuseByte(index))) : tr("不写入"));
    for (const TControl& control : m_controls) {
        if (control.byteIndex != index)
            continue;
        showControl(control);
        control.widget->setEnabled(state.present);
    }
}

void TNamedFusePanel::showControl(const TControl& control)
{
    const unsigned byte = unsigned(m_model->fuseByte(control.byteIndex));
    const QSignalBlocker blocker(control.widget);
    if (!control.field) {
        static_cast<QSpinBox*>(control.widget)->setValue(int(byte));
        return;
    }
    const unsigned value = control.field->valueIn(byte);
    if (auto* combo = qobject_cast<QComboBox*>(control.widget)) {
        int item = combo->findData(QVariant::fromValue(value));
        if (item < 0) {
            // A value the chip does not name (read from a chip, or loaded): shown as what it is.
            combo->addItem(ValueText(*control.field, value), QVariant::fromValue(value));
            item = combo->count() - 1;
        }
        combo->setCurrentIndex(item);
    } else if (auto* box = qobject_cast<QCheckBox*>(control.widget)) {
        box->setChecked((value != 0) != control.field->activeLow);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control.widget)) {
        spin->setValue(int(value));
    }
}

void TNamedFusePanel::fieldEdited(const TControl& control, unsigned fieldValue)
{
    const unsigned byte = unsigned(m_model->fuseByte(control.byteIndex));
    const unsigned next = control.field ? control.field->withValue(byte, fieldValue) : fieldValue;
    m_model->setFuseByte(control.byteIndex, int(next & 0xFF));
}
