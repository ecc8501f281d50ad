#include "MTDownloadingOptionsView.h"

#include "BundleImages.h"
#include "ThemeColor.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

MTDownloadingOptionsView::MTDownloadingOptionsView(QWidget *parent)
    : QWidget(parent)
{
}

QImage MTDownloadingOptionsView::patternImage(int height)
{
    const QImage picture = BundleImages::imageNamed(QStringLiteral("DownloadingBottomMiddle"));
    if (!picture.isNull())
        return picture;
    // A one-point column shaded from a lighter top edge into the bar's colour.
    QImage tile(1, std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    const QColor base = ThemeColor::middleBarBGColor();
    QPainter painter(&tile);
    QLinearGradient shade(0, 0, 0, tile.height());
    shade.setColorAt(0, base.lighter(125));
    shade.setColorAt(0.1, base);
    shade.setColorAt(1, base.darker(110));
    painter.fillRect(tile.rect(), shade);
    return tile;
}

void MTDownloadingOptionsView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.save();
    // The brush origin is the bar's own top-left corner: the tiles do not move with the dirty area.
    painter.setBrushOrigin(0, 0);
    painter.fillRect(event->rect(), QBrush(patternImage(height())));
    painter.restore();
}
