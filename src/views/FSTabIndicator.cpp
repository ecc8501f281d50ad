/*
 * Keeps a coloured child bar under one of several equal slots. A slot move clamps the index, asks
 * TabStripGeometry for the frame, then jumps or slides there; a move to a rectangle bypasses the
 * slots and leaves the stored index alone. Whichever path needs the bar first creates it, and a
 * resize puts it back under the stored slot without sliding.
 */
#include "FSTabIndicator.h"

#include "TabStripGeometry.h"

#include <QPropertyAnimation>

FSTabIndicator::FSTabIndicator(int optionsAmount, int selectedOptionIndex, QWidget *parent)
    : FSColorView(parent)
    , optionsAmount_(optionsAmount)
    , optionIndex_(selectedOptionIndex)
{
}

void FSTabIndicator::setIndicatorColor(const QColor &color)
{
    indicatorColor_ = color;
    if (bar_)
        bar_->setColor(color);
}

FSColorView *FSTabIndicator::indicatorView()
{
    if (bar_ || optionsAmount_ == 0)
        return bar_;
    bar_ = new FSColorView(this);
    // The new bar covers slot 0: a band 300 wide with 3 options gives it a width of 100.
    bar_->setGeometry(QRectF(0, 0, width() / qreal(optionsAmount_), height()).toRect());
    bar_->setColor(indicatorColor_);
    bar_->show();
    return bar_;
}

void FSTabIndicator::moveToIndex(int index, bool animated)
{
    optionIndex_ = TabStripGeometry::clampedIndex(index, optionsAmount_);
    updateIndicatorViewWithAnimation(animated);
}

void FSTabIndicator::moveToPoint(const QRect &rect, bool animated)
{
    if (rect.isNull())
        return;
    if (!bar_) {
        bar_ = new FSColorView(this);
        bar_->setGeometry(0, 0, rect.width(), rect.height());
        bar_->setColor(indicatorColor_);
        bar_->show();
    }
    if (animated)
        animateView(bar_, rect);
    else
        bar_->setGeometry(rect);
}

bool FSTabIndicator::isSliding() const
{
    // The guarded pointer clears itself when the finished animation is deleted, so nothing has to
    // reset it.
    return animation_ != nullptr;
}

void FSTabIndicator::updateIndicatorViewWithAnimation(bool animated)
{
    const auto frame = TabStripGeometry::indicatorBarFrame(optionIndex_, optionsAmount_, QRectF(rect()));
    if (!frame)
        return;
    FSColorView *bar = indicatorView();
    if (!bar)
        return;
    if (animated)
        animateView(bar, frame->toRect());
    else
        bar->setGeometry(frame->toRect());
}

void FSTabIndicator::animateView(QWidget *view, const QRect &frame)
{
    // A running slide is stopped first so that two animations never drive the geometry together;
    // the new one starts from wherever the bar is now.
    if (animation_)
        static_cast<QPropertyAnimation *>(animation_.data())->stop();
    auto *animation = new QPropertyAnimation(view, "geometry", this);
    animation->setStartValue(view ? view->geometry() : QRect());
    animation->setEndValue(frame);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FSTabIndicator::resizeEvent(QResizeEvent *event)
{
    FSColorView::resizeEvent(event);
    if (optionsAmount_ != 0 && optionIndex_)
        moveToIndex(*optionIndex_, false);
}
