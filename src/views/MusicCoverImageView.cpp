/*
 * Paints a cover picture with its reflection and two lines of text from state that the setters
 * here store before asking for a repaint. Painting checks that state first, measures both lines at
 * full length and hands those sizes, the cover's size and the reflection's height to
 * WindowPlacement, which returns the rectangles to draw in. The region it reports is kept for
 * callers to read after the paint.
 */
#include "MusicCoverImageView.h"

#include "ThemeColor.h"

#include "Localizer.h"
#include "NSImageReflectedImage.h"
#include "TimeString.h"
#include "ViewDrawing.h"
#include "WindowPlacement.h"

#include <QFontMetricsF>
#include <QPainter>

MusicCoverImageView::MusicCoverImageView(QWidget *parent)
    : QWidget(parent)
{
}

void MusicCoverImageView::setShouldDisplay(bool display)
{
    shouldDisplay_ = display;
    update();
}

void MusicCoverImageView::setMediaItem(const IM_MediaItemPtr &item)
{
    item_ = item;
    update();
}

void MusicCoverImageView::setOutputVideoDisabled(bool disabled)
{
    videoDisabled_ = disabled;
    update();
}

QString MusicCoverImageView::nameLine() const
{
    // The title is appended rather than passed to arg, so a title that holds "%1" is left as it
    // is.
    return QStringLiteral("%1: ").arg(Localizer::string(QStringLiteral("Name")))
        + (item_ ? item_->dstTitle() : QString());
}

QString MusicCoverImageView::durationLine() const
{
    return QStringLiteral("%1: %2").arg(Localizer::string(QStringLiteral("Duration")),
                                        GetTimeString(item_ ? item_->trimLength() : 0));
}

void MusicCoverImageView::paintEvent(QPaintEvent *)
{
    if (!shouldDisplay_ || !item_)
        return;
    // An item with video gets past this only when its output drops the video. An early return
    // leaves regionRect_ as the last full paint set it.
    if ((item_->hasVideo() && !videoDisabled_) || cover_.isNull())
        return;
    QPainter p(this);
    p.fillRect(rect(), ThemeColor::coverBackgroundColor().resolvedThemeColor());
    regionRect_ = QRectF();
    const QFont font = ViewDrawing::systemFont(18);
    const QFontMetricsF metrics(font);
    const QString line1 = nameLine(), line2 = durationLine();
    const QSizeF s1 = metrics.size(Qt::TextSingleLine, line1), s2 = metrics.size(Qt::TextSingleLine, line2);
    const QImage reflection = BHReflectedImage::reflectedImage(cover_, 0.5f);
    const QSizeF cover = ViewDrawing::pointSize(cover_);
    const auto layout
        = WindowPlacement::coverLayout(QRectF(rect()), cover, ViewDrawing::pointSize(reflection).height(), s1, s2);
    p.drawImage(layout.cover, cover_);
    if (!reflection.isNull())
        p.drawImage(layout.reflection, reflection);
    p.setFont(font);
    p.setPen(ThemeColor::coverTextColor().resolvedThemeColor());
    // Cutting in the middle keeps both the start and the ending of a name too long for its
    // rectangle.
    p.drawText(layout.line1, Qt::AlignLeft | Qt::TextSingleLine,
               metrics.elidedText(line1, Qt::ElideMiddle, layout.line1.width()));
    p.drawText(layout.line2, Qt::AlignLeft | Qt::TextSingleLine,
               metrics.elidedText(line2, Qt::ElideMiddle, layout.line2.width()));
    regionRect_ = layout.region;
}
