// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

/** One line event: the line's text as raw bytes and whether it starts a new console line. */
struct TOutputLine {
    QByteArray text;
    /** true: text is a new line; false: text is the new content of the line delivered last. */
    bool startsOnNewLine = true;
};

/**
 * Turns a child's raw output into line events the way a console would draw it, so that
 * progress bars redrawn with a carriage return update one line in place.
 *
 * Output is queued with append() and handled in pieces of at most PieceSize bytes, oldest
 * first. Inside a piece NUL and BEL are written as a space, backspace moves one column left
 * (never below 0, deleting nothing), tab writes 8 spaces, carriage return goes back to column 0
 * (the line keeps its text and never gets shorter), line feed delivers the line as finished,
 * and every other byte is written at the current column, overwriting or extending the line.
 * At the end of every piece the current line is delivered unfinished, even when it is empty.
 *
 * A delivered line carries the flag "starts on a new line"; after a finished line the next
 * delivery starts a new line, after an unfinished one it replaces the line delivered last.
 *
 * Two limits keep memory and time bounded:
 * - At most BacklogLimit bytes wait unhandled. When an append() would exceed it, the old
 *   unhandled bytes are dropped and the newly arrived ones kept (only their last BacklogLimit
 *   bytes if they alone are larger): the newest output is what the user needs to see.
 * - A line never grows past LineCap bytes. Redelivering the whole current line at the end of
 *   every piece would make endless output without a line feed quadratic, so when a byte would
 *   extend a full line, that line is delivered as finished and the byte starts a new line.
 *   Nothing is lost; such a line simply continues on the next console line.
 *
 * The text stays raw bytes up to delivery so a multi-byte character split across pieces is
 * decoded whole once the line is complete.
 */
class TOutputLineAssembler {
public:
    static constexpr qsizetype PieceSize = 1024;
    static constexpr qsizetype BacklogLimit = 131072;
    static constexpr qsizetype LineCap = 16384;

    /** Back to the state of a new run: nothing pending, empty line, column 0, next line new. */
    void reset();

    /** Queues newly arrived output (see BacklogLimit for what happens when it does not fit). */
    void append(QByteArrayView data);

    /** Number of queued bytes not handled yet. */
    qsizetype pendingSize() const { return m_backlog.size() - m_readPos; }

    bool hasPendingPiece() const { return pendingSize() > 0; }

    /** Handles the next piece of at most PieceSize queued bytes, appending its line events to out. */
    void handleNextPiece(std::vector<TOutputLine>& out);

    /**
     * End of output: handles everything still queued, then delivers a non-empty current line
     * once more, so the last text shown is the final state of that line.
     */
    void finish(std::vector<TOutputLine>& out);

private:
    void deliver(std::vector<TOutputLine>& out, bool newLineMark);
    void write(const char* data, qsizetype size, std::vector<TOutputLine>& out);
    void writeSpaces(qsizetype count, std::vector<TOutputLine>& out);

    QByteArray m_backlog;
    qsizetype m_readPos = 0;
    QByteArray m_line;
    qsizetype m_pos = 0;
    bool m_startsOnNewLine = true;
};
