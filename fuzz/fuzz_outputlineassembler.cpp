// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the output line assembler child output in chunks the input chooses,
// handles pieces at the points the input chooses, and compares every line event
// with a plain byte-by-byte console model written from the class's contract.

#include "FuzzSupport.h"
#include "operations/OutputLineAssembler.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Assembler = TOutputLineAssembler;

// The model's own branches are no coverage the fuzzer should chase, and
// tracing its per-byte comparisons would cost most of the run time.
#define QELTA_NO_COVERAGE __attribute__((no_sanitize("coverage")))

/** The documented behaviour, one byte at a time, with no buffer tricks. */
class ConsoleModel {
public:
    struct Event {
        std::string text;
        bool startsOnNewLine;
    };

    QELTA_NO_COVERAGE void reset()
    {
        m_pending.clear();
        m_read = 0;
        m_line.clear();
        m_pos = 0;
        m_startsOnNewLine = true;
    }

    QELTA_NO_COVERAGE void append(const std::string& data)
    {
        if (data.empty())
            return;
        m_pending.erase(0, m_read);
        m_read = 0;
        if (m_pending.size() + data.size() > size_t(Assembler::BacklogLimit)) {
            // The newest output wins: old unhandled bytes go, and only the tail of a huge chunk stays.
            const size_t keep = std::min(data.size(), size_t(Assembler::BacklogLimit));
            m_pending.assign(data, data.size() - keep, keep);
        } else {
            m_pending += data;
        }
    }

    size_t pendingSize() const { return m_pending.size() - m_read; }

    QELTA_NO_COVERAGE void handleNextPiece(std::vector<Event>& out)
    {
        const size_t size = std::min(pendingSize(), size_t(Assembler::PieceSize));
        for (size_t i = 0; i < size; ++i) {
            const unsigned char c = static_cast<unsigned char>(m_pending[m_read++]);
            switch (c) {
            case 0:
            case 7:
                put(' ', out);
                break;
            case 8:
                m_pos = m_pos > 0 ? m_pos - 1 : 0;
                break;
            case 9:
                for (int n = 0; n < 8; ++n)
                    put(' ', out);
                break;
            case 10:
                deliver(true, out);
                break;
            case 13:
                m_pos = 0;
                break;
            default:
                put(char(c), out);
            }
        }
        deliver(false, out);
    }

    QELTA_NO_COVERAGE void finish(std::vector<Event>& out)
    {
        while (pendingSize() > 0)
            handleNextPiece(out);
        if (!m_line.empty())
            deliver(false, out);
    }

private:
    QELTA_NO_COVERAGE void put(char c, std::vector<Event>& out)
    {
        // A byte that would make a full line longer starts the next line.
        if (m_pos == size_t(Assembler::LineCap))
            deliver(true, out);
        if (m_pos < m_line.size())
            m_line[m_pos] = c;
        else
            m_line.push_back(c);
        ++m_pos;
    }

    QELTA_NO_COVERAGE void deliver(bool finished, std::vector<Event>& out)
    {
        out.push_back(Event { m_line, m_startsOnNewLine });
        if (finished) {
            m_line.clear();
            m_pos = 0;
        }
        m_startsOnNewLine = finished;
    }

    std::string m_pending;
    size_t m_read = 0;
    std::string m_line;
    size_t m_pos = 0;
    bool m_startsOnNewLine = true;
};

// Bytes a console treats specially, and common text, so that repeated runs
// hit the interesting cases more often than random bytes would.
constexpr char FillBytes[] = { 'x', ' ', '\r', '\n', '\b', '\t', '\0', '\a', '#', '|' };

// Each handled piece redelivers a line of up to LineCap bytes; capping the
// handling steps keeps one input's work bounded too.
constexpr int MaxHandlingSteps = 256;

// Keeps one input's work (and the model's copies of long lines) small enough
// for many runs per second.
constexpr size_t MaxAppendedPerInput = 160 * 1024;

void Compare(const std::vector<TOutputLine>& actual, const std::vector<ConsoleModel::Event>& expected, bool& firstOfRun,
    const char* step)
{
    FUZZ_CHECK(actual.size() == expected.size(),
        QStringLiteral("%1: %2 events, model %3").arg(step).arg(actual.size()).arg(expected.size()));
    for (size_t i = 0; i < actual.size(); ++i) {
        const TOutputLine& line = actual[i];
        FUZZ_CHECK(line.text.size() <= Assembler::LineCap,
            QStringLiteral("%1: line of %2 bytes").arg(step).arg(line.text.size()));
        if (firstOfRun)
            FUZZ_CHECK(line.startsOnNewLine, QStringLiteral("%1: first event of a run replaces a line").arg(step));
        firstOfRun = false;
        const QByteArray want = QByteArray::fromStdString(expected[i].text);
        FUZZ_CHECK(line.text == want && line.startsOnNewLine == expected[i].startsOnNewLine,
            QStringLiteral("%1: event %2 is (%3, %4), model (%5, %6)")
                .arg(step)
                .arg(i)
                .arg(fuzz::Show(line.text.left(200)))
                .arg(line.startsOnNewLine)
                .arg(fuzz::Show(want.left(200)))
                .arg(expected[i].startsOnNewLine));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Assembler assembler;
    ConsoleModel model;
    bool firstOfRun = true;
    size_t appended = 0;
    int handlingSteps = 0;
    std::vector<TOutputLine> actual;
    std::vector<ConsoleModel::Event> expected;

    const auto checkPending = [&] {
        FUZZ_CHECK(assembler.pendingSize() == qsizetype(model.pendingSize()),
            QStringLiteral("pending %1, model %2").arg(assembler.pendingSize()).arg(model.pendingSize()));
        FUZZ_CHECK(assembler.pendingSize() <= Assembler::BacklogLimit, QStringLiteral("backlog over its limit"));
        FUZZ_CHECK(assembler.hasPendingPiece() == (assembler.pendingSize() > 0), QStringLiteral("hasPendingPiece"));
    };

    while (input.remaining_bytes() > 0 && handlingSteps < MaxHandlingSteps) {
        std::string chunk;
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: // literal output, as it arrives from the pipe
        case 1:
            chunk = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<size_t>(0, 300));
            break;
        case 2: { // a long run of one byte: long lines, backlog overflow
            const size_t count = input.ConsumeIntegralInRange<size_t>(1, 3 * Assembler::LineCap);
            chunk.assign(count, FillBytes[input.ConsumeIntegralInRange<size_t>(0, sizeof FillBytes - 1)]);
            if (input.ConsumeBool())
                chunk.back() = '\n';
            break;
        }
        case 3: // the runner handles one piece
            ++handlingSteps;
            if (assembler.hasPendingPiece()) {
                actual.clear();
                expected.clear();
                assembler.handleNextPiece(actual);
                model.handleNextPiece(expected);
                Compare(actual, expected, firstOfRun, "piece");
            }
            break;
        case 4: // the runner catches up with everything queued
            ++handlingSteps;
            actual.clear();
            expected.clear();
            while (assembler.hasPendingPiece()) {
                assembler.handleNextPiece(actual);
                model.handleNextPiece(expected);
            }
            Compare(actual, expected, firstOfRun, "all pieces");
            break;
        case 5: // a new run starts; the odd input ends the old run first
            if (input.ConsumeBool()) {
                actual.clear();
                expected.clear();
                assembler.finish(actual);
                model.finish(expected);
                Compare(actual, expected, firstOfRun, "finish before reset");
            }
            assembler.reset();
            model.reset();
            firstOfRun = true;
            break;
        }
        if (!chunk.empty() && appended + chunk.size() <= MaxAppendedPerInput) {
            appended += chunk.size();
            assembler.append(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
            model.append(chunk);
        }
        checkPending();
    }

    actual.clear();
    expected.clear();
    assembler.finish(actual);
    model.finish(expected);
    Compare(actual, expected, firstOfRun, "finish");
    FUZZ_CHECK(!assembler.hasPendingPiece(), QStringLiteral("output left after finish"));
    return 0;
}
