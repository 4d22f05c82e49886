// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QScrollArea>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class TSetupModel;
struct TDeviceFacts;
struct TFuseField;

/**
 * The fuse bytes of a UPDI or TPI chip (OSCCFG, SYSCFG0 … LOCK): one heading per byte with its
 * name and value in hex, then its fields, a list of the values in words for a field of several
 * bits, a box for a single bit, a number for a byte or field without named values. A view of the
 * setup model: a change here sets the model's byte, and the model's changes set the controls.
 * Empty for a classic chip, whose bytes the four bit groups show.
 */
class TNamedFusePanel : public QScrollArea {
    Q_OBJECT

public:
    TNamedFusePanel(TSetupModel* model, QWidget* parent = nullptr);

    /** The list, box or number that shows a field ("SYSCFG0", "RSTPINCFG"); null when there is none. */
    QWidget* fieldControl(const QString& byte, const QString& field) const;
    /** The label with a byte's value in hex; null when the chip has no such byte. */
    QLabel* valueLabel(const QString& byte) const;

    /** The text a field's value is shown with: its caption, or "reserved" for a value the chip does not name. */
    static QString ValueText(const TFuseField& field, unsigned value);

private:
    struct TControl {
        int byteIndex = 0;
        const TFuseField* field = nullptr; // null: the whole byte as a number
        QWidget* widget = nullptr;
    };
    struct TByteRow {
        QString name;
        QLabel* value = nullptr;
    };

    void rebuild();
    void showByte(int index);
    void showControl(const TControl& control);
    void fieldEdited(const TControl& control, unsigned fieldValue);

    TSetupModel* m_model;
    const TDeviceFacts* m_facts = nullptr;
    std::vector<TControl> m_controls;
    std::vector<TByteRow> m_rows;
};
