// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PortBox.h"

void TPortBox::showPopup()
{
    emit aboutToShowPopup();
    QComboBox::showPopup();
}
