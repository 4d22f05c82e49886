// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/OutputLineAssembler.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Bytes that are not simply written at the current column.
constexpr std::array<bool, 256> MakeControlTable()
{
    std::array<bool, 256> table {};
    table[0] = table[7] = table[8] = table[9] = table[10] = table[13] = true;
    return table;
}

constexpr std::array<bool, 256> IsControl = MakeControlTable();

constexpr char Spaces[] = "        ";
constexpr qsizetype TabWidth = 8;

} // namespace

void TOutputLineAssembler::reset()
{
    m_backlog.clear();
    m_readPos = 0;
    m_line.clear();
    m_pos = 0;
    m_startsOnNewLine = true;
}

void TOutputLineAssembler::append(QByteArrayView data)
{
    if (data.isEmpty())
        return;
    if (pendingSize() + data.size() > BacklogLimit) {
        m_backlog.clear();
        m_readPos = 0;
        if (data.size() > BacklogLimit)
            data = data.last(BacklogLimit);
    } else if (m_readPos > 0) {
        // Keep the unhandled bytes at the front so the buffer never grows past the limit.
        m_backlog.remove(0, m_readPos);
        m_readPos = 0;
    }
    m_backlog.append(data);
}

void TOutputLineAssembler::handleNextPiece(std::vector<TOutputLine>& out)
{
    const qsizetype size = std::min(pendingSize(), PieceSize);
    const char* piece = m_backlog.constData() + m_readPos;
    m_readPos += size;

    const char* const end = piece + size;
    const char* p = piece;
    while (p < end) {
        const char* run = p;
        while (p < end && !IsControl[static_cast<unsigned char>(*p)])
            ++p;
        if (p > run)
            write(run, p - run, out);
        if (p == end)
            break;
        switch (*p++) {
        case 0:
        case 7:
            writeSpaces(1, out);
            break;
        case 8:
            if (m_pos > 0)
                --m_pos;
            break;
        case 9:
            writeSpaces(TabWidth, out);
            break;
        case 10:
            deliver(out, true);
            break;
        case 13:
            m_pos = 0;
            break;
        }
    }
    deliver(out, false);

    if (m_readPos == m_backlog.size()) {
        // Everything handled: start over at the front, keeping the allocation.
        m_backlog.truncate(0);
        m_readPos = 0;
    }
}

void TOutputLineAssembler::finish(std::vector<TOutputLine>& out)
{
    while (hasPendingPiece())
        handleNextPiece(out);
    if (!m_line.isEmpty())
        deliver(out, false);
}

void TOutputLineAssembler::deliver(std::vector<TOutputLine>& out, bool newLineMark)
{
    out.push_back(TOutputLine { m_line, m_startsOnNewLine });
    if (newLineMark) {
        // The delivered copy keeps the old buffer; the next line gets a fresh one.
        m_line = QByteArray();
        m_pos = 0;
    }
    m_startsOnNewLine = newLineMark;
}

void TOutputLineAssembler::write(const char* data, qsizetype size, std::vector<TOutputLine>& out)
{
    while (size > 0) {
        if (m_pos >= LineCap)
            deliver(out, true);
        const qsizetype count = std::min(size, LineCap - m_pos);
        const qsizetype end = m_pos + count;
        if (end > m_line.size())
            m_line.resize(end);
        std::memcpy(m_line.data() + m_pos, data, static_cast<size_t>(count));
        m_pos = end;
        data += count;
        size -= count;
    }
}

void TOutputLineAssembler::writeSpaces(qsizetype count, std::vector<TOutputLine>& out) { write(Spaces, count, out); }
