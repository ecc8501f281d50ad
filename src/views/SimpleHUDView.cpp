/*
 * Covers its parent with a dimmed layer that holds a spinner and a caption and absorbs mouse and
 * key input. Both pieces are made on demand by their accessors and placed by layoutPieces, which
 * runs again on each resize. Starting and stopping affect the pieces only; showing, hiding and
 * sizing the cover is left to its user.
 */
#include "SimpleHUDView.h"

#include "ThemeColor.h"

#include "BackgroundGeometry.h"
#include "ViewDrawing.h"
#include "YRKSpinningIndicator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {
// Both layout calls get the same side, so the caption's place is worked out from the spinner's
// size.
constexpr qreal kIndicatorSide = 32;
}

SimpleHUDView::SimpleHUDView(QWidget *parent)
    : QWidget(parent)
{
    // The cover must be able to hold the keyboard focus for key presses to reach it.
    setFocusPolicy(Qt::StrongFocus);
}

// Colour and position are applied on every call, also to an indicator that was passed in. A colour
// set by a caller lasts until the next call, and startAnimation makes one.
YRKSpinningIndicator *SimpleHUDView::progressIndicator()
{
    if (!indicator_) {
        indicator_ = new YRKSpinningIndicator(this);
        indicator_->setDisplayedWhenStopped(false);
    }
    // Light fins on the dark cover.
    indicator_->setColor(ThemeColor::hudIndicatorColor().resolvedThemeColor());
    layoutPieces();
    return indicator_;
}

void SimpleHUDView::setProgressIndicator(YRKSpinningIndicator *indicator)
{
    // The indicator is neither placed nor coloured at this point. After a null, the next
    // progressIndicator() creates a new one.
    indicator_ = indicator;
}

QLabel *SimpleHUDView::lable()
{
    if (!caption_) {
        caption_ = new QLabel(this);
        caption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption_->setWordWrap(true);
        caption_->setFont(ViewDrawing::systemFont(13));
        caption_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        // Hidden explicitly, because a child made before the cover is shown would otherwise appear
        // together with it. This lets setTitle prepare the text without showing it.
        caption_->hide();
        layoutPieces();
    }
    return caption_;
}

void SimpleHUDView::layoutPieces()
{
    const QSizeF s = size();
    if (indicator_)
        indicator_->setGeometry(
            BackgroundGeometry::toWidgetRect(BackgroundGeometry::hudIndicatorRect(s, kIndicatorSide), s.height())
                .toRect());
    if (caption_)
        caption_->setGeometry(
            BackgroundGeometry::toWidgetRect(BackgroundGeometry::hudCaptionRect(s, kIndicatorSide), s.height())
                .toRect());
}

void SimpleHUDView::resizeEvent(QResizeEvent *event)
{
    layoutPieces();
    QWidget::resizeEvent(event);
}

void SimpleHUDView::startAnimation()
{
    progressIndicator()->startAnimation();
    lable()->show();
}

void SimpleHUDView::stopAnimation()
{
    // The members are used instead of the accessors, so stopping does not create pieces that were
    // never needed.
    if (indicator_)
        indicator_->stopAnimation();
    if (caption_)
        caption_->hide();
}

void SimpleHUDView::setTitle(const QString &title)
{
    lable()->setText(title);
}

void SimpleHUDView::setTitleColor(const QColor &color)
{
    // This replaces the whole style sheet, so the transparent background has to be repeated.
    // HexArgb keeps the alpha: half-transparent red becomes #80ff0000.
    lable()->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}

void SimpleHUDView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ThemeColor::hudDimColor().resolvedThemeColor());
    const QRectF bezel = BackgroundGeometry::hudBezelRect(size());
    if (drawRoundRect_ && !bezel.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeColor::hudBezelColor().resolvedThemeColor());
        p.drawRoundedRect(BackgroundGeometry::toWidgetRect(bezel, height()), 15, 15);
    }
}

void SimpleHUDView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void SimpleHUDView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void SimpleHUDView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void SimpleHUDView::keyPressEvent(QKeyEvent *event)
{
    // An ignored key press would go on to the parent widget.
    event->accept();
}
