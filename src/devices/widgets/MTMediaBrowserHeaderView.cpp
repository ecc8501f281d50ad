/*
 * Paints a section header: a white title above a 2-pixel line, drawn from an image or, when that
 * is null, as a translucent white fill.
 */
#include "MTMediaBrowserHeaderView.h"

#include "BundleImages.h"

#include <QPainter>

MTMediaBrowserHeaderView::MTMediaBrowserHeaderView(QWidget *parent)
    : QWidget(parent)
{
}

void MTMediaBrowserHeaderView::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    setAccessibleName(title);
    update();
}

void MTMediaBrowserHeaderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont font = p.font();
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::white);
    // The title sits on the line 5 points above the bottom edge.
    p.drawText(QRectF(0, height() - 35, 300, 30), Qt::AlignLeft | Qt::AlignBottom, title_);
    // At height 30 the title's box runs from -5 to 25 and the line from 23 to 25.
    const QRectF line(0, height() - 7, width(), 2);
    const QImage image = BundleImages::imageNamed(QStringLiteral("line"));
    if (!image.isNull())
        p.drawImage(line, image);
    else
        p.fillRect(line, QColor(255, 255, 255, 90));
}
