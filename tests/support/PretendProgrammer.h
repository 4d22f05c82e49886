// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/AppFolder.h"

#include <QProcess>
#include <QString>

/**
 * A chip on an adapter for the real avrdude: tests/data/avrdude/stk500_target.py, a pretend
 * STK500 on a free TCP port, with the chip its mode names ("m328p", "t85", "slow", ...). In the
 * folder's bin/ it puts an avrdude that runs the real one with the window's USBasp replaced by
 * that programmer ("-c stk500v1 -P net:..."), so the window's own command lines reach it.
 *
 * avrdude's stk500v1 does not pass "-B" on to the programmer: the stand-in writes the value it was
 * given where the "slow" chip reads it, so that chip answers only a slow enough programming clock.
 */
class TPretendProgrammer {
public:
    /** Starts the programmer; isReady() says whether it did (python3 and avrdude are needed). */
    TPretendProgrammer(const TAppFolder& folder, const QString& mode);
    ~TPretendProgrammer();
    TPretendProgrammer(const TPretendProgrammer&) = delete;
    TPretendProgrammer& operator=(const TPretendProgrammer&) = delete;

    bool isReady() const { return m_port > 0; }
    /** The TCP port it listens on: avrdude reaches it as "-P net:127.0.0.1:PORT". */
    int port() const { return m_port; }
    /** The real avrdude the stand-in runs. */
    static QString realAvrdude();
    /** Why it is not ready. */
    QString problem() const { return m_problem; }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_problem;
};
