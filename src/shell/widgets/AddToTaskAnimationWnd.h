#pragma once

#include "AddToTaskFlight.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <list>

class AddToTaskAnimationDelegate;
class QVariantAnimation;

// A transparent layer in which pictures of items handed to another page fly to that page's toolbar
// item. Several pictures may be in flight at once; the layer hides itself when the last one has
// arrived. It ignores the mouse and never takes the focus.
//
// With a parent it is a layer over the whole of that window (the flights start and end inside it).
// Without one it is a window of its own over contentRect; on an X display without a compositing
// manager such a translucent window shows as a black rectangle, so the application gives it a parent.
class AddToTaskAnimationWnd : public QWidget
{
    Q_OBJECT
public:
    // contentRect in the parent's coordinates, or in screen coordinates without a parent.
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
