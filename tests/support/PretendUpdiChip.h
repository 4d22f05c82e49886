// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

/**
 * A UPDI chip on a SerialUPDI adapter for the real avrdude: tests/data/avrdude/serialupdi_target.py
 * on a pseudo-terminal, which avrdude opens as the adapter's serial port. The chip keeps what is
 * written from one avrdude run to the next while this object lives.
 */
class TPretendUpdiChip {
public:
    /** Starts the chip ("t1614", mode "good", "locked", ...); isReady() says whether it did. */
    TPretendUpdiChip(const QString& chip, const QString& mode = QStringLiteral("good"));
    ~TPretendUpdiChip();
    TPretendUpdiChip(const TPretendUpdiChip&) = delete;
    TPretendUpdiChip& operator=(const TPretendUpdiChip&) = delete;

    bool isReady() const { return !m_port.isEmpty(); }
    /** The pseudo-terminal avrdude takes as the serial port: "/dev/pts/5". */
    QString port() const { return m_port; }
    /** Why it is not ready. */
    QString problem() const { return m_problem; }

private:
    QProcess m_process;
    QString m_port;
    QString m_problem;
};
