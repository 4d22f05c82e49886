// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

/** The port list: says when it is about to open, so that the serial ports shown are those there now. */
class TPortBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void aboutToShowPopup();
};
