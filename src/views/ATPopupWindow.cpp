/*
 * Shows a frameless window with a bounce by animating a picture of its content instead of the live
 * widgets. popup() grabs the picture, hides the content and doubles the window; animateTo() chains
 * three scalings, and restore() brings back geometry, content and focus. animation_ doubles as the
 * sign that a run is under way.
 */
#include "ATPopupWindow.h"

#include "WindowPlacement.h"

#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>

class ATPopupWindow::AnimationView : public QWidget
{
public:
    AnimationView(QWidget *parent, const QPixmap &picture, const QRect &layerFrame)
        : QWidget(parent)
        , picture_(picture)
        , layerFrame_(layerFrame)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setScale(qreal scale)
    {
        scale_ = scale;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(layerFrame_.topLeft());
        // Combined with the translation, so the scaling works in coordinates that start at the
        // frame's corner.
        p.setTransform(WindowPlacement::popupScaleTransform(scale_, layerFrame_.size()), true);
        // On a high-density screen the picture has more pixels than the frame, hence the explicit
        // source rect.
        p.drawPixmap(QRectF(QPointF(0, 0), layerFrame_.size()), picture_, picture_.rect());
    }

private:
    QPixmap picture_;
    QRect layerFrame_;
    // Equals the first step's start value, so a paint before the first tick does not flash the
    // full-size picture.
    qreal scale_ = 0.01;
};

ATPopupWindow::ATPopupWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

ATPopupWindow::~ATPopupWindow()
{
    if (animation_)
        animation_->stop();
}

void ATPopupWindow::setContentView(QWidget *view)
{
    if (content_ == view)
        return;
    // The window owns its content: the previous view is destroyed, and null just empties the
    // window.
    delete content_;
    content_ = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void ATPopupWindow::resizeEvent(QResizeEvent *event)
{
    if (content_ && !animation_)
        content_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void ATPopupWindow::popup()
{
    // Must come before geometry() is read below, or the doubled size would be kept as the normal
    // one. The interrupted run still emits popupFinished().
    if (animation_)
        restore();
    if (isVisible())
        hide();
    savedFocus_ = focusWidget();
    const QPixmap picture = content_ ? content_->grab() : grab();
    keptGeometry_ = geometry();
    const int w = keptGeometry_.width(), h = keptGeometry_.height();
    if (content_)
        content_->hide();
    // Twice the size around the same centre, which leaves room for the 1.25 overshoot. A width of
    // 101 grows by 50 on the left and 51 on the right to 202, and the picture at x 50 stays where
    // it was on screen.
    setGeometry(keptGeometry_.adjusted(-w / 2, -h / 2, w - w / 2, h - h / 2));
    animationView_ = new AnimationView(this, picture, QRect(w / 2, h / 2, w, h));
    animationView_->setGeometry(rect());
    animationView_->show();
    show();
    raise();
    activateWindow();
    animateTo(1.25, 200, 0);
}

void ATPopupWindow::animateTo(qreal target, int milliseconds, int step)
{
    auto *animation = new QVariantAnimation(this);
    // Later steps start from the last scale shown, so the chain 0.01, 1.25, 0.8, 1.0 runs without
    // a jump, in 400 ms altogether.
    animation->setStartValue(step == 0 ? 0.01 : scale_);
    animation->setEndValue(target);
    animation->setDuration(milliseconds);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        scale_ = v.toReal();
        if (animationView_)
            animationView_->setScale(scale_);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, step] {
        if (step == 0)
            animateTo(0.8, 100, 1);
        else if (step == 1)
            animateTo(1.0, 100, 2);
        else
            restore();
    });
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ATPopupWindow::restore()
{
    if (animation_) {
        // Stopping an animation does not emit finished(): nothing follows it.
        animation_->disconnect(this);
        animation_->stop();
    }
    animation_ = nullptr;
    scale_ = 1;
    delete animationView_;
    setGeometry(keptGeometry_);
    if (content_) {
        content_->setGeometry(rect());
        content_->show();
    }
    if (savedFocus_)
        savedFocus_->setFocus();
    Q_EMIT popupFinished();
}
