/*
 * Lays out and paints one thumbnail cell. The static geometry helpers are the common base: the
 * picture, the selection frame, the title and the play mark are placed from imageFrame, and the
 * view tests clicks against the same playTarget that paint uses to place the mark. The view sets
 * the row under the pointer, and paint decides whether that row's node can be played.
 */
#include "DeviceImageBrowserCell.h"

#include "CameraClipNode.h"
#include "DeviceMediaTableModel.h"
#include "OwnImage.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QPainter>

bool DeviceImageBrowserCell::isCanPlay(const ZQMediaNode *node)
{
    if (!node)
        return false;
    // When a media item exists it alone decides; the clip type is tested only for nodes without
    // one.
    if (const IMediaPtr media = node->mediaItem())
        return media->isVideo();
    return dynamic_cast<const CameraClipNode *>(node) != nullptr;
}

QRect DeviceImageBrowserCell::imageFrame(const QRect &cellRect)
{
    // Centred across but aligned to the top: in a cell 130 wide the square starts 10 from the
    // left, and the title's space stays below.
    return QRect(cellRect.x() + (cellRect.width() - kCellSide) / 2, cellRect.y(), kCellSide, kCellSide);
}

QRect DeviceImageBrowserCell::playTarget(const QRect &cellRect)
{
    const QRect image = imageFrame(cellRect);
    // QRect::center rounds down for an even side, hence the + 1. For a picture from 0 to 109 the
    // centre is 54, so the target covers 35 to 74 with 35 free on both sides.
    return QRect(image.center().x() - kPlayTargetSide / 2 + 1, image.center().y() - kPlayTargetSide / 2 + 1,
                 kPlayTargetSide, kPlayTargetSide);
}

QSize DeviceImageBrowserCell::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(kCellSide, kCellSide + kTitleHeight);
}

void DeviceImageBrowserCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto *node = static_cast<const ZQMediaNode *>(index.data(DeviceMediaTableModel::NodeRole).value<void *>());
    if (!node)
        return;
    // The painter is shared with the view's other cells, so the pen, brush and font set below must
    // be restored before returning.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect frame = imageFrame(option.rect);
    QImage picture = node->artworkImage();
    if (picture.isNull())
        picture = OwnImage::readOwnOrChosen(node->imageRepresentation());
    if (!picture.isNull()) {
        // A 400 x 300 picture becomes 110 x 82 and is drawn 14 below the top of the square.
        // Smaller pictures are enlarged too.
        const QSize fitted = picture.size().scaled(frame.size(), Qt::KeepAspectRatio);
        const QRect target(frame.x() + (frame.width() - fitted.width()) / 2,
                           frame.y() + (frame.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter->drawImage(target, picture);
    }
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        QPen pen(QColor(94, 199, 0));
        pen.setWidth(3);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The 3-wide pen reaches 1 beyond its line on both sides. In a 110 square the line runs
        // from 1 to 108, so the frame covers 0 to 109 and stays inside.
        painter->drawRect(frame.adjusted(1, 1, -2, -2));
    }
    if (index.row() == m_showPlayRow && isCanPlay(node)) {
        const QImage mark = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-332_"));
        const QSize markSize = mark.deviceIndependentSize().toSize();
        const QRect target = playTarget(option.rect);
        painter->drawImage(QRect(target.center().x() - markSize.width() / 2 + 1,
                                 target.center().y() - markSize.height() / 2 + 1, markSize.width(), markSize.height()),
                           mark);
    }
    QFont font = painter->font();
    font.setPointSize(11);
    painter->setFont(font);
    painter->setPen(selected ? ThemeColor::orangeTextColor().resolvedThemeColor()
                             : ThemeColor::commonTextColor().resolvedThemeColor());
    const QRect title(option.rect.x(), frame.bottom() + 2, option.rect.width(), kTitleHeight - 2);
    // The text is measured after the font is set, or it would be cut for the wrong size.
    const QString text = painter->fontMetrics().elidedText(node->title(), Qt::ElideRight, title.width());
    painter->drawText(title, Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter->restore();
}
