#include "ZQTableViewTokenCell.h"

#include "CheckBoxLook.h"
#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

ZQTableViewTokenCell::ZQTableViewTokenCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QColor ZQTableViewTokenCell::tagColor()
{
    return ThemeColor::tokenBGColor();
}

void ZQTableViewTokenCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    // The title rectangle of a text cell: two points in from each side.
    const QRectF T = QRectF(option.rect).adjusted(2, 0, -2, 0);
    const QFont font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>() : option.font;
    const QFontMetricsF fm(font);
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const bool centred = align.isValid() && (Qt::Alignment(align.toInt()) & Qt::AlignHCenter);
    const QRectF tagRect = CheckBoxLook::tokenTag(T, fm.size(Qt::TextSingleLine, text), centred);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    tag.addRoundedRect(tagRect, 3, 3);
    painter->fillPath(tag, tagColor());
    const QVariant fg = index.data(Qt::ForegroundRole);
    painter->setPen(fg.isValid() ? fg.value<QBrush>().color() : option.palette.color(QPalette::Text));
    painter->setFont(font);
    // The capitals' middle on the pill's middle: a line box centred instead leaves the letters high,
    // since the space below the baseline is mostly empty. A text wider than the tag loses its end.
    const QString shown = fm.elidedText(text, Qt::ElideRight, tagRect.width() - 8);
    const QPointF baseline(tagRect.center().x() - fm.horizontalAdvance(shown) / 2,
                           tagRect.center().y() + fm.capHeight() / 2);
    painter->drawText(baseline, shown);
    painter->restore();
}
