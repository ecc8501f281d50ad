/*
 * Draws the test pictures and can store one as a camera does, with turned pixels and a tag telling
 * how to show them upright. writeJpegWithOrientation encodes the layout computed by
 * storedForOrientation, then splices the tag into the finished bytes. near and waitFor let tests
 * compare lossy colours and wait for asynchronous results.
 */
#include "ImageFixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QThread>

#include <cstdlib>

namespace ImageFixtures {

QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // With an odd side the right or bottom part gets the extra pixel, so the four rectangles cover
    // the image without a gap.
    const int hw = width / 2, hh = height / 2;
    QPainter p(&image);
    p.fillRect(0, 0, hw, hh, Qt::red);
    p.fillRect(hw, 0, width - hw, hh, Qt::green);
    p.fillRect(0, hh, hw, height - hh, Qt::blue);
    p.fillRect(hw, hh, width - hw, height - hh, Qt::white);
    return image;
}

QImage storedForOrientation(const QImage &u, int o)
{
    const int W = u.width(), H = u.height();
    const bool turned = o >= 5 && o <= 8;
    QImage s(turned ? H : W, turned ? W : H, QImage::Format_RGB32);
    for (int sy = 0; sy < s.height(); ++sy) {
        for (int sx = 0; sx < s.width(); ++sx) {
            // Runs over the stored pixels and looks up the upright pixel (x, y) for each. For a 6
            // x 4 picture and tag 6 the stored image is 4 x 6, and its first pixel comes from (5,
            // 0), the top right corner.
            int x = sx, y = sy;
            switch (o) {
            case 2:
                x = W - 1 - sx;
                break;
            case 3:
                x = W - 1 - sx;
                y = H - 1 - sy;
                break;
            case 4:
                y = H - 1 - sy;
                break;
            case 5:
                x = sy;
                y = sx;
                break; // first row: the left edge; first column: the top
            case 6:
                x = W - 1 - sy;
                y = sx;
                break; // first row: the right edge; first column: the top
            case 7:
                x = W - 1 - sy;
                y = H - 1 - sx;
                break; // right edge; bottom
            case 8:
                x = sy;
                y = H - 1 - sx;
                break; // left edge; bottom
            default:
                break;
            }
            s.setPixel(sx, sy, u.pixel(x, y));
        }
    }
    return s;
}

bool writeJpegWithOrientation(const QImage &upright, int orientation, const QString &path)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    if (!writer.write(storedForOrientation(upright, orientation)))
        return false;
    // An APP1 segment right after the start marker: "Exif", a big-endian TIFF header and one IFD entry
    // (0x0112 Orientation, SHORT, count 1).
    const char exif[] = {'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
                         8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, char(orientation),
                         0,   0,   0,   0,    0,    0};
    QByteArray app1("\xFF\xE1", 2);
    // The length counts its own two bytes but not the marker: 32 bytes of data give 34, stored as
    // 0x00 0x22.
    const int length = int(sizeof(exif)) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xFF)).append(exif, sizeof(exif));
    jpeg.insert(2, app1);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

bool near(QColor a, QColor e, int tolerance)
{
    return std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance
        && std::abs(a.blue() - e.blue()) <= tolerance;
}

bool waitFor(const std::function<bool()> &done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        // Callbacks queued for this thread are delivered here; merely sleeping would leave them
        // waiting.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asked once more, so a result that arrived in the last round still counts. done() may run
    // many times and should have no side effects.
    return done();
}

} // namespace ImageFixtures
