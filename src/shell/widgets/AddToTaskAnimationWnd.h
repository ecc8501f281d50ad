#pragma once

#include "AddToTaskFlight.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <list>

class AddToTaskAnimationDelegate;
class QVariantAnimation;

// A transparent window over the screen in which pictures of items handed to another page fly to that
// page's toolbar item. Several pictures may be in flight at once; the window hides itself when the last
// one has arrived. It ignores the mouse and never takes the focus.
class AddToTaskAnimationWnd : public QWidget
{
    Q_OBJECT
public:
    // contentRect in screen coordinates (the main screen's frame, in practice).
    explicit AddToTaskAnimationWnd(const QRect &contentRect, QWidget *parent = nullptr);
    ~AddToTaskAnimationWnd() override;

    // Flies a 40-point picture (a round orange dot when picture is null) from the start rectangle to the
    // end rectangle, both in the window's own coordinates, and brings the window to the front.
    void animateImage(const QImage &picture, const QRectF &from, const QRectF &to);

    // Not owned; it must outlive the window or be unset first.
    void setAnimateDelegate(AddToTaskAnimationDelegate *delegate) { delegate_ = delegate; }
    AddToTaskAnimationDelegate *animateDelegate() const { return delegate_; }

    // What is in flight now, for painting and for tests.
    struct Layer
    {
        QImage contents;
        AddToTaskFlight flight;
        QPointer<QVariantAnimation> animation;
        AddToTaskFlight::Frame frame;
    };
    const std::list<Layer> &layers() const { return layers_; }

Q_SIGNALS:
    // After the delegate was told, once per picture.
    void animationStopped();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void animationDidStop(QVariantAnimation *animation);
    static QImage orangeDot();

    std::list<Layer> layers_;
    AddToTaskAnimationDelegate *delegate_ = nullptr;
};
