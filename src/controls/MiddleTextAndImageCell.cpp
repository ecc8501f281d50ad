/*
 * Draws a cell from the item's text, font, alignment and colour roles, with MiddleTextLayout
 * deciding where text and image go. The work is in the static drawTextAndImage, which keeps no
 * state and returns the image's origin so that a caller can draw more on top. The base delegate's
 * paint is not called, and no background is filled here. The editor is placed from the same title
 * rectangle, image width and font height.
 */
#include "MiddleTextAndImageCell.h"

#include "MiddleTextLayout.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

MiddleTextAndImageCell::MiddleTextAndImageCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// Accepts a QImage, a QPixmap or a QIcon; data of another type, or none, gives a null image, which
// the callers treat as no image.
QImage MiddleTextAndImageCell::imageOf(const QModelIndex &index, int role)
{
    const QVariant v = index.data(role);
    if (v.canConvert<QImage>() && v.typeId() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.typeId() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    if (v.typeId() == QMetaType::QIcon) {
        const QIcon icon = v.value<QIcon>();
        const QList<QSize> sizes = icon.availableSizes();
        // An icon that lists no sizes is rendered at 16 by 16; otherwise the first listed size is
        // taken, which need not be the largest.
        return icon.pixmap(sizes.isEmpty() ? QSize(16, 16) : sizes.first()).toImage();
    }
    return {};
}

QPointF MiddleTextAndImageCell::drawTextAndImage(QPainter &p, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index, const QImage &image, int direct)
{
    const QRectF F = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFont font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>() : option.font;
    const QFontMetricsF fm(font);
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const bool centred = align.isValid() && (Qt::Alignment(align.toInt()) & Qt::AlignHCenter);
    const QRectF T = MiddleTextLayout::standardTitleRect(F);
    // This first measurement, in the full title rectangle, serves only to place the image.
    const QSizeF S = text.isEmpty() ? QSizeF(0, 0) : fm.boundingRect(T, Qt::TextWordWrap, text).size();
    const QSizeF imageSize = image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
    // Without an image the text gets the whole cell, and the returned origin is the title
    // rectangle's top left.
    const MiddleTextLayout::ImageLayout l = image.isNull() ? MiddleTextLayout::ImageLayout {T.topLeft(), F}
                                                           : MiddleTextLayout::imageLayout(F, T, S, imageSize, direct);
    if (!text.isEmpty()) {
        const QRectF textT = MiddleTextLayout::standardTitleRect(l.textFrame);
        // Measured again in the frame left for the text, since a different width can wrap it into
        // another number of lines and so change the height to centre.
        const QSizeF textS = fm.boundingRect(textT, Qt::TextWordWrap, text).size();
        const QVariant fg = index.data(Qt::ForegroundRole);
        QColor color = fg.isValid() ? fg.value<QBrush>().color() : option.palette.color(QPalette::Text);
        // Selection overrides even the item's own foreground colour.
        if (option.state.testFlag(QStyle::State_Selected))
            color = option.palette.color(QPalette::HighlightedText);
        p.setPen(color);
        p.setFont(font);
        p.drawText(MiddleTextLayout::centredTextRect(textT, textS, centred),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    if (!image.isNull())
        p.drawImage(QRectF(l.imageOrigin, imageSize), image);
    return l.imageOrigin;
}

void MiddleTextAndImageCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // drawTextAndImage leaves its pen and font set, so the view's painter is saved here and
    // restored after it.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    drawTextAndImage(*painter, option, index, imageOf(index), direct_);
    painter->restore();
}

void MiddleTextAndImageCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    const QImage image = imageOf(index);
    // Left empty, not 0, when there is no image, so that the layout can tell the two apart.
    std::optional<qreal> imageWidth;
    if (!image.isNull())
        imageWidth = image.deviceIndependentSize().width();
    // A font 14 high asks for an editor 18 high.
    const qreal natural = QFontMetricsF(option.font).height() + 4;
    const QRectF r
        = MiddleTextLayout::imageCellEditingRect(MiddleTextLayout::standardTitleRect(option.rect), natural, imageWidth);
    // Rounds outwards, so no fraction is cut off: an edge at 2.5 moves to 2 and one at 20.2 to 21.
    editor->setGeometry(r.toAlignedRect());
}
