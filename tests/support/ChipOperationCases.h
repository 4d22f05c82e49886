// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fuses/DeviceFacts.h"
#include "operations/ChipOperation.h"

#include <QByteArray>
#include <QList>
#include <QString>

/**
 * One thing the stand-in avrdude can do, and what the program must make of it: the same table
 * runs through the main window and through a production lane, so that the two cannot judge a
 * run differently again.
 */
struct TChipOperationCase {
    QString name;
    QString device; // the device list's name: "ATmega324PB"
    TOperationKind kind = TOperationKind::opProgram;
    QByteArray script; // FAKE_AVRDUDE_SCRIPT, after the memories are served
    QByteArray fuses; // FAKE_AVRDUDE_FUSES
    QByteArray signature; // FAKE_AVRDUDE_SIGNATURE
    TChipVerdict::TOutcome outcome = TChipVerdict::Passed;
    QList<TFailureExplainer::THint> hints;
    TFuseBytes readBack; // the bytes that count as read from the chip
    QString signatureText; // "1E 95 0F" as found, empty when none was read
};

/** Every case, for every kind of run (production takes only the Program ones). */
QList<TChipOperationCase> ChipOperationCases();

/** Tells the fake avrdude to behave as the case says; the script file goes into folder. */
void UseChipOperationCase(const TChipOperationCase& item, const QString& folder);

/** Forgets what UseChipOperationCase told the fake avrdude. */
void ForgetChipOperationCase();
