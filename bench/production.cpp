// SPDX-License-Identifier: GPL-3.0-or-later
// A production batch against the avrdude stand-in: how long the batch takes, how many chips an
// hour that makes, the program's own time per chip beside avrdude's, and its peak memory.
//
//   qelta_bench_production --lanes N --chips M [--avrdude-ms MS]
//
// Prints one line: wall_s=… chips_per_hour=… own_ms_median=… own_ms_max=… hwm_mib=…
#include "production/Production.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

double PeakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int lanes = 1, chips = 4, avrdudeMs = 1000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--lanes"))
            lanes = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--chips"))
            chips = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--avrdude-ms"))
            avrdudeMs = args[i + 1].toInt();
    }
    qputenv("QELTA_BENCH_AVRDUDE_MS", QByteArray::number(avrdudeMs));

    QTemporaryDir dir;
    QFile image(dir.filePath(QStringLiteral("fw.hex")));
    // A 32 KiB image, as large as an ATmega328P's FLASH: the serial number goes into FLASH, so
    // every chip's private copy is the whole image written out again.
    QByteArray hex;
    for (int address = 0; address < 32768; address += 16) {
        QByteArray record;
        record.append(char(16)).append(char(address >> 8)).append(char(address & 0xFF)).append(char(0));
        for (int i = 0; i < 16; ++i)
            record.append(char((address + i) & 0xFF));
        unsigned sum = 0;
        for (const char byte : std::as_const(record))
            sum += static_cast<unsigned char>(byte);
        record.append(char((0x100 - (sum & 0xFF)) & 0xFF));
        hex += ':' + record.toHex().toUpper() + "\r\n";
    }
    hex += ":00000001FF\r\n";
    image.open(QIODevice::WriteOnly);
    image.write(hex);
    image.close();

    QByteArray job = "[Job]\nprogrammer=usbasp\nmcu=ATmega328P\nflash=fw.hex\navrdude=" QELTA_BENCH_AVRDUDE "\n"
                     "[Serial]\nmemory=flash\naddress=0x7FF0\nsize=4\nstart=1\n[Lanes]\n";
    for (int lane = 1; lane <= lanes; ++lane)
        job += "lane" + QByteArray::number(lane) + "=usb:" + QByteArray::number(lane) + "\n";
    QFile jobFile(dir.filePath(QStringLiteral("job.ini")));
    jobFile.open(QIODevice::WriteOnly);
    jobFile.write(job);
    jobFile.close();

    TProduction production(TProductionJob::Load(jobFile.fileName(), dir.path() + QLatin1Char('/')));
    std::vector<double> own;
    int failed = 0;
    QObject::connect(&production, &TProduction::chipFinished, [&](const TChipResult& r) {
        own.push_back(r.ownMs);
        failed += r.passed ? 0 : 1;
    });
    QObject::connect(&production, &TProduction::finished, &app, &QCoreApplication::quit);
    QElapsedTimer clock;
    clock.start();
    production.start(chips);
    app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::sort(own.begin(), own.end());
    if (own.empty() || failed > 0) {
        std::fprintf(stderr, "batch failed: %d chips, %d failed: %s\n", int(own.size()), failed,
            qPrintable(production.error()));
        return 1;
    }
    std::printf("wall_s=%.3f chips_per_hour=%.0f own_ms_median=%.3f own_ms_max=%.3f hwm_mib=%.2f\n", seconds,
        double(own.size()) * 3600.0 / seconds, own[own.size() / 2], own.back(), PeakMiB());
    return 0;
}
