// SPDX-License-Identifier: GPL-3.0-or-later
// Draws packaging/qelta.svg as the PNG icons in packaging/icons/ and as qelta.ico for qelta.exe.
// The program's window icon and the Debian package's icon theme sizes are these PNGs, so neither
// the program nor its build needs Qt SVG (the Windows build's Qt has only the base module). Run it
// again after changing the drawing, and commit what it writes.
// Build and run on the host, from the checkout:
//   g++ -std=c++17 -fPIC tools/render_icons.cpp -o /tmp/render_icons \
//       $(pkg-config --cflags --libs Qt6Gui Qt6Svg) && /tmp/render_icons
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QFile>
#include <QBuffer>
#include <QtEndian>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer drawing(QStringLiteral("packaging/qelta.svg"));
    if (!drawing.isValid())
        return 1;
    // The icon theme's fixed sizes; the .ico holds all but 22.
    const int sizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };
    QList<QByteArray> pngs;
    QList<int> icoSizes;
    for (const int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing.render(&painter);
        painter.end();
        if (!image.save(QStringLiteral("packaging/icons/qelta-%1.png").arg(size)))
            return 1;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        if (size != 22) {
            pngs << png;
            icoSizes << size;
        }
    }
    // An .ico holding PNG images (Windows Vista and later read them).
    QByteArray ico(6, '\0');
    qToLittleEndian<quint16>(1, ico.data() + 2);
    qToLittleEndian<quint16>(quint16(pngs.size()), ico.data() + 4);
    QByteArray entries, data;
    quint32 offset = 6 + 16 * pngs.size();
    for (int i = 0; i < pngs.size(); ++i) {
        QByteArray entry(16, '\0');
        entry[0] = char(icoSizes[i] >= 256 ? 0 : icoSizes[i]);
        entry[1] = char(icoSizes[i] >= 256 ? 0 : icoSizes[i]);
        qToLittleEndian<quint16>(1, entry.data() + 4);
        qToLittleEndian<quint16>(32, entry.data() + 6);
        qToLittleEndian<quint32>(quint32(pngs[i].size()), entry.data() + 8);
        qToLittleEndian<quint32>(offset, entry.data() + 12);
        offset += pngs[i].size();
        entries += entry;
        data += pngs[i];
    }
    QFile out(QStringLiteral("packaging/icons/qelta.ico"));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico + entries + data) < 0)
        return 1;
    return 0;
}
