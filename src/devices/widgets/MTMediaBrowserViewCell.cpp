/*
 * Draws and lays out one cell of the clip grid. The style given at construction decides
 * everything: style 0 gets a picture, a text line and a painted background, while for other styles
 * both rectangles are empty, so the child labels take no space. A resize runs layoutParts, which
 * reads the same imageRect that paintEvent uses, so picture and background stay aligned.
 */
#include "MTMediaBrowserViewCell.h"

#include "BundleImages.h"
#include "ThemeColor.h"

#include <QLabel>
#include <QPainter>

MTMediaBrowserViewCell::MTMediaBrowserViewCell(int style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , style_(style)
    , reuseableIdentify_(reuseIdentifier)
{
    imageView_ = new QLabel(this);
    imageView_->setScaledContents(true);
    textLabel_ = new QLabel(this);
    applyLabelSettings();
}

MTMediaBrowserViewCell::MTMediaBrowserViewCell(QWidget *parent)
    : MTMediaBrowserViewCell(1, QStringLiteral("com.corvanta.MTMediaBrowserViewCell"), parent)
{
}

void MTMediaBrowserViewCell::applyLabelSettings()
{
    textLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = textLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    textLabel_->setPalette(palette);
}

void MTMediaBrowserViewCell::setImage(const QImage &image)
{
    image_ = image;
    imageView_->setPixmap(QPixmap::fromImage(image));
}

void MTMediaBrowserViewCell::reset()
{
    // The null image also empties the pixmap on the label, so a reused cell doesn't show the
    // previous clip.
    setImage(QImage());
    applyLabelSettings();
    textLabel_->clear();
    separatorStyle_ = 1;
}

QRect MTMediaBrowserViewCell::imageRect() const
{
    if (style_ != 0)
        return {};
    // 29 points from the bottom, 10 from the top: 176 x 99 in a 178 x 138 cell.
    return QRect(1, 10, width() - 2, height() - 39);
}

QRect MTMediaBrowserViewCell::textLabelRect() const
{
    if (style_ != 0)
        return {};
    // In a 138-high cell the line starts at 119, ten points below the picture, which ends at 109.
    return QRect(0, height() - 19, width(), 19);
}

void MTMediaBrowserViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void MTMediaBrowserViewCell::layoutParts()
{
    imageView_->setGeometry(imageRect());
    textLabel_->setGeometry(textLabelRect());
}

void MTMediaBrowserViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (style_ == 0) {
        const QRect picture = imageRect();
        // Frames the picture: with the picture at 10 to 109, the background runs from 9 to 111.
        const QRectF background(0, picture.y() - 1, 178, 102);
        const QImage frame = BundleImages::imageNamed(QStringLiteral("ThumbBackGround"));
        if (!frame.isNull())
            p.drawImage(background, frame);
        else
            p.fillRect(background, QColor(ThemeColor::slotColor()));
        return;
    }
    if (style_ == 1 && separatorStyle_ == 1) {
        p.setPen(QColor(ThemeColor::slotColor()));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
}
