#pragma once

#include <QIcon>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

// The application icon with the downloads' badge in its lower right corner while downloads run: a
// light grey disc, a green pie growing clockwise from twelve o'clock with the progress, the number of
// downloads in bold figures ("999+" from 1000 on) and a light grey ring. With no downloads it is the
// plain icon. The drawn icon becomes the application's window icon.
//
// The layout is given for an icon of w x h points with the origin at the bottom left; the helpers
// answer in those coordinates and the drawing flips them once.
class MTDockIconContentView
{
public:
    using IconSink = std::function<void(const QIcon &icon)>;
    static constexpr int kIconSize = 128;

    // sink: where the drawn icon goes (the application's window icon by default).
    MTDockIconContentView(const QImage &logoImage, float progress, qint64 num, IconSink sink = {});

    // The shared one, made on first use from the application's plain icon, with progress 0 and count 0.
    static MTDockIconContentView &shareDockIconContentView();
    // Replaces the shared one (tests); null gives a fresh default one on next use.
    static void installForTesting(std::unique_ptr<MTDockIconContentView> view);

    // Stores both and shows the new icon; nothing is shown while the badge stays hidden, so an idle
    // downloader never overwrites an icon someone else set. A change is also told to the progress
    // listener.
    void setProgressNum(float progress, qint64 num);
    // Told each change of the downloads' progress and count (the application passes it on to the
    // desktop's launcher entry). An empty function: nobody.
    using ProgressListener = std::function<void(float progress, qint64 num)>;
    static void setProgressListener(ProgressListener listener);
    float progress() const { return m_progress; }
    qint64 num() const { return m_num; }
    const QImage &logoImage() const { return m_logoImage; }

    // The icon as drawn now, size x size.
    QImage image(int size = kIconSize) const;
    static QImage drawIcon(const QImage &logo, float progress, qint64 num, int size = kIconSize);

    // Layout (bottom-left origin) for an icon of width w and height h.
    static QPointF badgeCentre(double w, double h) { return {0.8 * w - 2, 0.2 * h + 2}; }
    static double badgeRadius(double w) { return 0.2 * w; }
    static QRectF countRect(double w, qint64 num);
    static QRectF ringRect(double w) { return {0.6 * w - 3, 3, 0.4 * w, 0.4 * w - 1}; }
    static QString countText(qint64 num);
    static int countPointSize(qint64 num) { return num >= 1000 ? 16 : 20; }

private:
    QImage m_logoImage;
    float m_progress;
    qint64 m_num;
    IconSink m_sink;
};
