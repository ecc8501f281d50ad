/*
 * Builds, measures and paints one menu row. The menu drives it from outside: it assigns the frame,
 * sets the hover flag and calls sendTargetAction, since the row takes no mouse events itself. The
 * look is worked out from the state flags at paint time, so most setters just store a value and
 * request a repaint.
 */
#include "EditMenuItem.h"

#include "EditMenuLayout.h"
#include "YUp.h"

#include <QFontMetricsF>
#include <QPainter>

// An empty but non-null title is accepted. The text is measured at 11 pixels, wrapped within 200
// by 25, to get the initial frame and title rectangle; painting uses 13 pixels unless setTitleFont
// changes it.
std::unique_ptr<EditMenuItem> EditMenuItem::withTitle(const QString &title, Action action)
{
    if (title.isNull())
        return nullptr;
    std::unique_ptr<EditMenuItem> row(new EditMenuItem);
    row->title_ = title;
    row->action_ = std::move(action);
    QFont measureFont;
    measureFont.setPixelSize(11);
    const qreal w = QFontMetricsF(measureFont)
                        .boundingRect(QRectF(0, 0, 200, 25), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title)
                        .width();
    row->frame_ = EditMenuLayout::newRowFrame(w);
    row->titleRect_ = EditMenuLayout::newRowTitleRect(w);
    QFont f;
    f.setPixelSize(13);
    row->titleFont_ = f;
    row->resize(row->frame_.size().toSize());
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

std::unique_ptr<EditMenuItem> EditMenuItem::separator()
{
    std::unique_ptr<EditMenuItem> row(new EditMenuItem);
    row->separator_ = true;
    // Disabled, so that a release on the line closes the menu without running anything.
    row->enabled_ = false;
    row->frame_ = QRectF(0, 0, 57, 1);
    row->resize(57, 1);
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// The row is not measured again: frame and title rectangle stay, and a longer title is cut with an
// ellipsis when painted.
void EditMenuItem::setTitle(const QString &title)
{
    title_ = title;
    update();
}

void EditMenuItem::setTitleFont(const std::optional<QFont> &font, const std::optional<QColor> &color)
{
    titleFont_ = font;
    titleColor_ = color;
    update();
}

void EditMenuItem::setIsEnable(bool enable)
{
    enabled_ = enable;
    update();
}

void EditMenuItem::setIsSelected(bool selected)
{
    selected_ = selected;
    update();
}

void EditMenuItem::setSelectImage(const QImage &image)
{
    selectImage_ = image;
    update();
}

void EditMenuItem::setHightlightSelectImage(const QImage &image)
{
    hightlightSelectImage_ = image;
    update();
}

ImageRef EditMenuItem::selectImage() const
{
    return selectImage_.isNull() ? ImageRef::slice(QStringLiteral("MainSlice"), QStringLiteral("Guidancemap-125"))
                                 : ImageRef(selectImage_);
}

ImageRef EditMenuItem::hightlightSelectImage() const
{
    return hightlightSelectImage_.isNull()
        ? ImageRef::slice(QStringLiteral("MainSlice"), QStringLiteral("Guidancemap-127"))
        : ImageRef(hightlightSelectImage_);
}

void EditMenuItem::setHovered(bool hovered)
{
    // The menu calls this for all its rows on each mouse move, so unchanged rows must not repaint.
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    update();
}

void EditMenuItem::sendTargetAction()
{
    if (!enabled_)
        return;
    // The row is used again after the action returns, so an action must not delete it directly;
    // removeAllItemsView defers the deletion for this.
    if (action_)
        action_(this);
    Q_EMIT triggered(this);
}

void EditMenuItem::setFrameSize(const QSizeF &size)
{
    // Needs the old width, so it comes before frame_ is changed.
    titleRect_.setWidth(EditMenuLayout::titleWidthAfterResize(frame_.width(), size.width(), titleRect_.width()));
    frame_.setSize(size);
    resize(size.toSize());
}

void EditMenuItem::setLayoutFrame(const QRectF &frame)
{
    // Must run before frame_ is assigned, or the old and new widths would be equal and the title
    // would not widen with the row.
    setFrameSize(frame.size());
    frame_ = frame;
}

void EditMenuItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const EditMenuLayout::RowColors colors
        = EditMenuLayout::rowColors(enabled_, hovered_, separator_, titleColor_.value_or(QColor()));
    p.fillRect(rect(), colors.background);
    const qreal H = height();
    ImageRef check = selectImage();
    if (selected_) {
        if (hovered_ && !separator_)
            check = hightlightSelectImage();
        const QImage img = check.image();
        if (!img.isNull()) {
            const QSizeF s = img.deviceIndependentSize();
            p.drawImage(YUp::toQt(QRectF(9, (H - s.height()) / 2, s.width(), s.height()), H), img);
        }
    }
    // The check image's width counts even when the row is not selected, so a title does not shift
    // when its check appears. An image without a valid size counts as 0. titleRect_ keeps the new
    // x after painting.
    const QSizeF checkSize = check.size();
    titleRect_.moveLeft(EditMenuLayout::titleX(checkSize.isValid() ? checkSize.width() : 0));
    if (!title_.isEmpty()) {
        p.setFont(titleFont_.value_or(font()));
        p.setPen(colors.title);
        const QRectF r = YUp::toQt(titleRect_, H);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QFontMetricsF(p.font()).elidedText(title_, Qt::ElideRight, r.width()));
    }
}
