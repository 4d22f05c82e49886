// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>

/**
 * The device operations, numbered as the window passes them: the six of the operation buttons,
 * then the signature read that finds the chip on the adapter.
 */
enum class TOperationKind { opProgram = 0, opRead, opErase, opVerify, opFuseRead, opFuseWrite, opDetect };

Q_DECLARE_METATYPE(TOperationKind)
