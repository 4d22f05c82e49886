// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariant>

// Every control and runner carries a signed integer "Tag" for the program's
// flags (presence of fuse groups and bits, the read-back and driver-check
// flags). It is kept as a dynamic property so any QObject has one, 0 by default.

inline int Tag(const QObject* object) { return object->property("Tag").toInt(); }

inline void SetTag(QObject* object, int value) { object->setProperty("Tag", value); }
