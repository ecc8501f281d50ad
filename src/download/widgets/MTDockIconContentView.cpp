/*
 * Draws a download badge over a logo and hands the result to a sink, by default the application's
 * window icon. A new progress and count go through setProgressNum, which decides whether anything
 * visible changed, then has drawIcon paint the whole icon afresh from the untouched logo, so
 * badges never pile up. The shared instance is made on first use, while the progress listener is
 * kept apart from it and outlives its replacement.
 */
#include "MTDockIconContentView.h"

#include "ResourcePaths.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

std::unique_ptr<MTDockIconContentView> &sharedDockIconView()
{
    static std::unique_ptr<MTDockIconContentView> view;
    return view;
}

const QColor kBadgeGrey = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
const QColor kBadgeGreen = QColor::fromRgbF(0.59f, 0.85f, 0.45f);

// A pixel size keeps the figures independent of the screen's resolution.
QFont badgeFont(int pointSize)
{
    QFont font;
    font.setBold(true);
    // Points of the layout are pixels of the icon.
    font.setPixelSize(pointSize);
    return font;
}

} // namespace

MTDockIconContentView::MTDockIconContentView(const QImage &logoImage, float progress, qint64 num, IconSink sink)
    : m_logoImage(logoImage)
    , m_progress(progress)
    , m_num(num)
    , m_sink(sink ? std::move(sink) : IconSink([](const QIcon &icon) { QGuiApplication::setWindowIcon(icon); }))
{
}

MTDockIconContentView &MTDockIconContentView::shareDockIconContentView()
{
    auto &view = sharedDockIconView();
    if (!view) {
        // From the icon files, not the window icon: that may carry another badge at this moment.
        QIcon plain;
        for (const QString &path : applicationIconPaths())
            plain.addFile(path);
        // With no icon from the files, the current window icon serves as the logo.
        if (plain.isNull())
            plain = QGuiApplication::windowIcon();
        const QImage logo = plain.pixmap(kIconSize, kIconSize).toImage();
        view = std::make_unique<MTDockIconContentView>(logo, 0.0f, 0);
    }
    return *view;
}

void MTDockIconContentView::installForTesting(std::unique_ptr<MTDockIconContentView> view)
{
    sharedDockIconView() = std::move(view);
}

namespace {

MTDockIconContentView::ProgressListener &progressListener()
{
    static MTDockIconContentView::ProgressListener listener;
    return listener;
}

} // namespace

void MTDockIconContentView::setProgressListener(ProgressListener listener)
{
    progressListener() = std::move(listener);
}

void MTDockIconContentView::setProgressNum(float progress, qint64 num)
{
    // Read before the members are overwritten: going from 3 downloads to 0 must still draw once,
    // to take the badge off.
    const bool wasShown = m_num > 0;
    // qFuzzyCompare compares relative to the values and is no use near 0, hence the shift by 1.
    // Progress steps below roughly 0.00001 count as no change.
    const bool changed = !qFuzzyCompare(1.0f + progress, 1.0f + m_progress) || num != m_num;
    m_progress = progress;
    m_num = num;
    if (!changed || (!wasShown && num <= 0))
        return;
    m_sink(QIcon(QPixmap::fromImage(image())));
    if (progressListener())
        progressListener()(progress, num);
}

QImage MTDockIconContentView::image(int size) const
{
    return drawIcon(m_logoImage, m_progress, m_num, size);
}

QRectF MTDockIconContentView::countRect(double w, qint64 num)
{
    // For w = 128 this is x 74.8, y 12.6, 51.2 wide and 28 high, measured from the bottom left.
    // Adding 4 to y therefore moves the text up.
    QRectF rect(0.6 * w - 2, 2 + (0.4 * w - 30) / 2, 0.4 * w, 28);
    if (num >= 1000)
        rect.translate(0, 4);
    return rect;
}

QString MTDockIconContentView::countText(qint64 num)
{
    return num >= 1000 ? QStringLiteral("999+") : QString::number(num);
}

QImage MTDockIconContentView::drawIcon(const QImage &logo, float progress, qint64 num, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before a logo with transparent parts
    // is drawn.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    if (!logo.isNull())
        painter.drawImage(QRectF(0, 0, size, size), logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (num <= 0)
        return icon;

    const double w = size, h = size;
    // Mirrors a rectangle between the bottom-left origin and Qt's top-left one. The height is
    // subtracted too, because QRectF starts at its upper edge: the count's y of 12.6 becomes 128 -
    // 12.6 - 28 = 87.4.
    const auto flip = [h](const QRectF &r) { return QRectF(r.x(), h - r.y() - r.height(), r.width(), r.height()); };
    const QPointF centreUp = badgeCentre(w, h);
    const double radius = badgeRadius(w);
    const QRectF disc = flip(QRectF(centreUp.x() - radius, centreUp.y() - radius, 2 * radius, 2 * radius));

    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadgeGrey);
    painter.drawEllipse(disc);

    // Clockwise from twelve o'clock: Qt's angles run counter-clockwise on screen, like the layout's.
    const double done = std::clamp(double(progress), 0.0, 1.0);
    // The path starts at the centre, so arcTo adds the first radius and closeSubpath the second.
    // Progress 0.25 sweeps -90 degrees, from twelve to three o'clock.
    if (done > 0) {
        QPainterPath pie(disc.center());
        pie.arcTo(disc, 90, -360 * done);
        pie.closeSubpath();
        painter.fillPath(pie, kBadgeGreen);
    }

    const QRectF textRect = flip(countRect(w, num));
    painter.setPen(Qt::black);
    if (num >= 1000) {
        // "999" with the "+" raised as a superscript, centred together.
        const QFont figures = badgeFont(countPointSize(num));
        // Integer arithmetic: 16 * 2 / 3 gives 10 pixels.
        const QFont plus = badgeFont(countPointSize(num) * 2 / 3);
        const double figuresWidth = QFontMetricsF(figures).horizontalAdvance(QStringLiteral("999"));
        const double plusWidth = QFontMetricsF(plus).horizontalAdvance(QStringLiteral("+"));
        const double left = textRect.center().x() - (figuresWidth + plusWidth) / 2;
        painter.setFont(figures);
        painter.drawText(QRectF(left, textRect.y(), figuresWidth, textRect.height()), Qt::AlignCenter,
                         QStringLiteral("999"));
        painter.setFont(plus);
        // The rectangle is already flipped here, so subtracting 6 from y raises the sign.
        painter.drawText(QRectF(left + figuresWidth, textRect.y() - 6, plusWidth, textRect.height()), Qt::AlignCenter,
                         QStringLiteral("+"));
    } else {
        painter.setFont(badgeFont(countPointSize(num)));
        painter.drawText(textRect, Qt::AlignCenter, countText(num));
    }

    // The ring with a soft shadow one point below it.
    const QRectF ring = flip(ringRect(w));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 3));
    painter.drawEllipse(ring.translated(0, 1));
    painter.setPen(QPen(kBadgeGrey, 2));
    painter.drawEllipse(ring);
    return icon;
}
