// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ChipOperationCases.h"

#include "support/TestFiles.h"

#include <QDir>

namespace {

// avrdude 7.1 writes the ATmega324PB's CFD (extended bit 3) always as 1, and only warns.
const QByteArray kCfdNotWritten = "err avrdude: writing efuse (1 bytes):\\n\n"
                                  "err avrdude: 1 bytes of efuse written\\n\n"
                                  "err avrdude: verifying efuse memory against 0xf7\\n\n"
                                  "err avrdude warning: ignoring mismatch in unused bits of \"efuse\"\\n\n"
                                  "err         (device 0xff != input 0xf7); to prevent this warning fix\\n\n"
                                  "err         the part or programmer definition in the config file\\n\n"
                                  "err avrdude: 1 bytes of efuse verified\\n\n"
                                  "err \\navrdude done.  Thank you.\\n\\n\n";

const QByteArray kWritten = "err avrdude: writing efuse (1 bytes):\\n\n"
                            "err avrdude: 1 bytes of efuse written\\n\n"
                            "err avrdude: verifying efuse memory against 0xf7\\n\n"
                            "err avrdude: 1 bytes of efuse verified\\n\n"
                            "err \\navrdude done.  Thank you.\\n\\n\n";

const QByteArray kNoAnswer = "err avrdude: AVR device initialized and ready to accept instructions\\n\n"
                             "err avrdude: device signature = 0x000000\\n\n"
                             "err avrdude error: Yikes!  Invalid device signature.\\n\n"
                             "err avrdude error: expected signature for ATmega324PB is 1E 95 17\\n\n"
                             "exit 1\n";

} // namespace

QList<TChipOperationCase> ChipOperationCases()
{
    using H = TFailureExplainer;
    QList<TChipOperationCase> cases;
    for (const TOperationKind kind : { TOperationKind::opProgram, TOperationKind::opFuseWrite }) {
        const QString what
            = kind == TOperationKind::opProgram ? QStringLiteral("program") : QStringLiteral("fuse write");
        TChipOperationCase notTaken;
        notTaken.name = what + QStringLiteral(": a bit the chip has did not take");
        notTaken.device = QStringLiteral("ATmega324PB");
        notTaken.kind = kind;
        notTaken.script = kCfdNotWritten;
        notTaken.outcome = TChipVerdict::Failed;
        notTaken.hints = { H::hnFuseNotAsWritten, H::hnFuseNotAsWrittenWhy };
        cases << notTaken;

        TChipOperationCase taken = notTaken;
        taken.name = what + QStringLiteral(": written as asked");
        taken.script = kWritten;
        taken.outcome = TChipVerdict::Passed;
        taken.hints.clear();
        cases << taken;

        TChipOperationCase silent = notTaken;
        silent.name = what + QStringLiteral(": no answer");
        silent.script = kNoAnswer;
        silent.hints = { H::hnChipNoAnswer, H::hnChipClockFuse };
        cases << silent;
    }

    TChipOperationCase crashed;
    crashed.name = QStringLiteral("program: avrdude crashed");
    crashed.device = QStringLiteral("ATmega8");
    crashed.script = "crash\n";
    crashed.outcome = TChipVerdict::Failed;
    crashed.hints = { H::hnSignal };
#ifdef Q_OS_WIN
    crashed.hints = { H::hnCrashCode };
#endif
    cases << crashed;

    TChipOperationCase read;
    read.name = QStringLiteral("fuse read");
    read.device = QStringLiteral("ATmega8");
    read.kind = TOperationKind::opFuseRead;
    read.fuses = "lfuse=36,hfuse=201,lock=60";
    read.readBack = { std::uint8_t(0x24), std::uint8_t(0xC9), std::nullopt, std::uint8_t(0x3C) };
    cases << read;

    TChipOperationCase readFailed = read;
    readFailed.name = QStringLiteral("fuse read that failed after writing its files");
    readFailed.script = "exit 1\n";
    readFailed.outcome = TChipVerdict::Failed;
    readFailed.hints = { H::hnExitCode };
    readFailed.readBack = {}; // nothing counts as read from the chip
    cases << readFailed;

    TChipOperationCase detect;
    detect.name = QStringLiteral("signature read");
    detect.device = QStringLiteral("ATmega8");
    detect.kind = TOperationKind::opDetect;
    detect.signature = "1e950f";
    detect.signatureText = QStringLiteral("1E 95 0F");
    cases << detect;
    return cases;
}

void UseChipOperationCase(const TChipOperationCase& item, const QString& folder)
{
    ForgetChipOperationCase();
    if (!item.script.isEmpty()) {
        const QString path = QDir(folder).filePath(QStringLiteral("case-script.txt"));
        WriteAll(path, item.script);
        qputenv("FAKE_AVRDUDE_SCRIPT", path.toLocal8Bit());
    }
    if (!item.fuses.isEmpty())
        qputenv("FAKE_AVRDUDE_FUSES", item.fuses);
    if (!item.signature.isEmpty())
        qputenv("FAKE_AVRDUDE_SIGNATURE", item.signature);
}

void ForgetChipOperationCase()
{
    for (const char* name : { "FAKE_AVRDUDE_SCRIPT", "FAKE_AVRDUDE_FUSES", "FAKE_AVRDUDE_SIGNATURE" })
        qunsetenv(name);
}
