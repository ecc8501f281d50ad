/*
 * Plays a list of images by letting a QVariantAnimation run a number from 0 to the frame count;
 * each change asks for a repaint, and painting turns the number into a frame index. The animation
 * object is itself the state: with none, nothing is drawn; one that has ended but is still held
 * keeps the last frame. Starting and stopping both go through removeAnimation, which reports an
 * interrupted run to the delegate.
 */
#include "MGAnimationView.h"

#include "MGAnimationViewDelegate.h"
#include "UIManager.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

MGAnimationView::MGAnimationView(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 1; i <= 6; ++i) {
        const QImage frame = UIManager::sliceNamedInMain(QStringLiteral("DownloadAnimcation-%1").arg(i));
        if (!frame.isNull())
            m_frames << frame;
    }
}

MGAnimationView::~MGAnimationView()
{
    // No delegate calls from a view being destroyed.
    m_delegate = nullptr;
    removeAnimation();
}

void MGAnimationView::startAnimation()
{
    startAnimationWithDuration(kDefaultDuration, kRepeatForever);
}

void MGAnimationView::startAnimationWithDuration(double seconds, quint32 repeatCount)
{
    removeAnimation();
    auto *animation = new QVariantAnimation(this);
    // The end value is the count, not the last index, so frames get equal shares: six frames in
    // 0.5 s last about 83 ms each. The minimum of 1 keeps a valid range without frames.
    const int frames = int(std::max<qsizetype>(m_frames.size(), 1));
    animation->setStartValue(0.0);
    animation->setEndValue(double(frames));
    animation->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    // QAbstractAnimation counts loops in an int: larger counts run until stopped.
    animation->setLoopCount(repeatCount == 0 ? 1 : repeatCount > quint32(INT_MAX) ? -1 : int(repeatCount));
    connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        update();
        if (m_delegate)
            m_delegate->animationDidStop(*this, true);
    });
    m_animation = animation;
    animation->start();
    update();
    if (m_delegate)
        m_delegate->animationDidStart(*this);
}

void MGAnimationView::stopAnimation()
{
    if (!m_animation)
        return;
    removeAnimation();
    update();
}

void MGAnimationView::removeAnimation()
{
    if (!m_animation)
        return;
    // Cleared before the delegate is called, so isAnimating() already answers false in the
    // callback.
    QVariantAnimation *animation = std::exchange(m_animation, nullptr);
    const bool wasRunning = animation->state() == QAbstractAnimation::Running;
    // Must precede stop(), so that nothing it emits reaches the handlers and passes for a finished
    // run.
    animation->disconnect(this);
    animation->stop();
    delete animation;
    // A run that ended by itself has already reported true and is not reported again.
    if (wasRunning && m_delegate)
        m_delegate->animationDidStop(*this, false);
}

bool MGAnimationView::isAnimating() const
{
    return m_animation != nullptr;
}

void MGAnimationView::setAnimationImages(const QList<QImage> &images)
{
    m_frames = images;
    update();
}

int MGAnimationView::currentFrame() const
{
    if (!m_animation || m_frames.isEmpty())
        return -1;
    if (m_animation->state() != QAbstractAnimation::Running)
        return int(m_frames.size()) - 1; // a finished animation keeps its last frame
    const int frame = int(std::floor(m_animation->currentValue().toDouble()));
    // The value touches the count at the very end: 6.0 of six frames becomes index 5. The clamp
    // also covers a shorter list set during a run.
    return std::clamp(frame, 0, int(m_frames.size()) - 1);
}

void MGAnimationView::setFillMargins(const QMarginsF &margins)
{
    if (m_fillMargins == margins)
        return;
    m_fillMargins = margins;
    update();
}

QSize MGAnimationView::sizeHint() const
{
    if (!m_frames.isEmpty())
        return m_frames.first().deviceIndependentSize().toSize();
    return QSize(24, 24);
}

void MGAnimationView::paintEvent(QPaintEvent *)
{
    const int frame = currentFrame();
    if (frame < 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()).marginsRemoved(m_fillMargins), m_frames.at(frame));
}
