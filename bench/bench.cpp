// Benchmarks of the output path: the line assembler alone, and a fast-talking child through the
// runner into a real console, with the event loop's responsiveness measured meanwhile.

#include "Transcript.h"

#include "app/OutputConsole.h"
#include "operations/ChildProcess.h"
#include "operations/OutputLineAssembler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Peak resident memory of this process in MiB (Linux only; 0 elsewhere).
double PeakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void BM_Assembler(benchmark::State& state)
{
    const std::string transcript = MakeTranscript(static_cast<std::size_t>(state.range(0)));
    const QByteArrayView all(transcript.data(), static_cast<qsizetype>(transcript.size()));
    TOutputLineAssembler assembler;
    std::vector<TOutputLine> lines;
    std::size_t events = 0;
    for (auto _ : state) {
        assembler.reset();
        // Arrives in pipe-sized chunks, each handled before the next one, as in the runner.
        for (qsizetype at = 0; at < all.size(); at += 65536) {
            assembler.append(all.sliced(at, std::min<qsizetype>(65536, all.size() - at)));
            while (assembler.hasPendingPiece()) {
                assembler.handleNextPiece(lines);
                events += lines.size();
                lines.clear();
            }
        }
        assembler.finish(lines);
        lines.clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * all.size());
    state.counters["events_per_MiB"] = static_cast<double>(events) / state.iterations() / (all.size() / 1048576.0);
}
BENCHMARK(BM_Assembler)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_ChildToConsole(benchmark::State& state)
{
    const qint64 size = state.range(0);
    std::vector<double> lateness;
    double seconds = 0;
    for (auto _ : state) {
        TOutputConsole console;
        console.resize(640, 300);
        console.show();
        TChildProcess runner;
        QObject::connect(&runner, &TChildProcess::read, &console, [&console](const QString& text, bool newLine) {
            if (newLine)
                console.addLine(text, false);
            else
                console.replaceLastLine(text);
        });
        QEventLoop loop;
        QObject::connect(&runner, &TChildProcess::terminated, &loop, &QEventLoop::quit);

        // A 10 ms heartbeat: how late it fires shows how long the event loop was kept busy.
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(10);
        QElapsedTimer sinceBeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            lateness.push_back(std::max(0.0, sinceBeat.nsecsElapsed() / 1e6 - 10.0));
            sinceBeat.restart();
        });

        console.addLine(QStringLiteral("talker %1").arg(size), true);
        runner.setCommand(QStringLiteral(QELTA_BENCH_TALKER), { QString::number(size) });
        QElapsedTimer clock;
        clock.start();
        sinceBeat.start();
        heartbeat.start();
        runner.start();
        loop.exec();
        // Done when the screen has caught up with the output, through the event loop as usual.
        while (!console.isSynced())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        seconds += clock.nsecsElapsed() / 1e9;
        heartbeat.stop();
        benchmark::DoNotOptimize(console.lines().size());
        state.counters["console_lines"] = static_cast<double>(console.lines().size());
    }
    std::sort(lateness.begin(), lateness.end());
    state.counters["MB_per_s"] = static_cast<double>(size) * state.iterations() / seconds / 1e6;
    state.counters["late_max_ms"] = lateness.empty() ? 0 : lateness.back();
    state.counters["late_median_ms"] = lateness.empty() ? 0 : lateness[lateness.size() / 2];
    state.counters["peak_MiB"] = PeakMemoryMiB();
}
BENCHMARK(BM_ChildToConsole)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
