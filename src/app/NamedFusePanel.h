// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <optional>

class TSetupModel;
struct TDeviceFacts;
struct TFuseField;

/**
 * The fuse bytes of a UPDI or TPI chip (OSCCFG, SYSCFG0 … LOCK): a row per byte with its name
 * and value in hex, under it a row per field with its value in words; the four-byte lock key of
 * the AVR Dx and Ex is one row, locked or not, chosen from a list. A field of several bits
 * is edited with a list of the values the chip names, a single bit with a box, a byte or field
 * without named values as a number. A view of the setup model: an edit sets the model's byte,
 * and the model's changes set the rows. Empty for a classic chip, whose bytes the four bit
 * groups show.
 *
 * A tree of items rather than a widget per field: a chip has up to forty fields, and switching
 * chips must stay quick.
 */
class TNamedFusePanel : public QTreeWidget {
    Q_OBJECT

public:
    TNamedFusePanel(TSetupModel* model, QWidget* parent = nullptr);

    /** The row of a byte ("SYSCFG0"), or of one of its fields ("RSTPINCFG"); null when there is none. */
    QTreeWidgetItem* row(const QString& byte, const QString& field = QString()) const;
    /** What a byte's row ("0xF6") or a field's row ("UPDI mode") shows as its value. */
    QString valueText(const QString& byte, const QString& field = QString()) const;
    /**
     * Sets a field (or, with field empty, a whole byte) as an edit in the panel does; false when
     * the chip has no such field or the field cannot hold the value.
     */
    bool editField(const QString& byte, const QString& field, unsigned value);

    /** The text a field's value is shown with: its caption, or "reserved" for a value the chip does not name. */
    static QString ValueText(const TFuseField& field, unsigned value);

    /** The row of a model index of this panel's tree. */
    QTreeWidgetItem* itemOf(const QModelIndex& index) const { return itemFromIndex(index); }
    /** The field a row edits (the lock key's row: its KEY), null for a byte's own row (or no row of this panel). */
    const TFuseField* fieldOf(const QTreeWidgetItem* item) const;
    /** The model's index of the byte a row belongs to, -1 for none. */
    int byteIndexOf(const QTreeWidgetItem* item) const;
    /** Applies an edit of a row: the field's new value (a byte's row: the byte). */
    void edited(QTreeWidgetItem* item, unsigned value);

private:
    void rebuild();
    void showByte(int index);
    void showRow(QTreeWidgetItem* item, std::uint32_t byte);

    TSetupModel* m_model;
    const TDeviceFacts* m_facts = nullptr;
    bool m_showing = false;
};
