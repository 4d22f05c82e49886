// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Error.h"

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
