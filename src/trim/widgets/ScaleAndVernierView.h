#pragma once

#include "TimelineRuler.h"

#include <QWidget>

class TimelineViewController;

// The time scale above the timeline: ticks and time labels from its ruler, and the play-head knob.
// A click or drag on it moves the play head (never before 0 nor past the timeline's end); the wheel
// changes the zoom within the allowed range. It scrolls horizontally with the timeline.
class ScaleAndVernierView : public QWidget
{
    Q_OBJECT
public:
    explicit ScaleAndVernierView(QWidget *parent = nullptr);

    void setDelegate(TimelineViewController *delegate) { m_delegate = delegate; }
    TimelineRuler &ruler() { return m_ruler; }
    const TimelineRuler &ruler() const { return m_ruler; }

    // Zoom limits: the time scale refuses a zoom outside minZoom .. maxZoom.
    double maxZoom() const { return m_maxZoom; }
    void setMaxZoom(double zoom) { m_maxZoom = zoom; }
    double minZoom() const { return m_minZoom; }
    void setMinZoom(double zoom) { m_minZoom = zoom; }
    // False (nothing changed) when the zoom is outside the limits.
    bool changeZoom(double zoom);

    qint64 currentTime() const { return m_currentTime; }
    void setCurrentTime(qint64 ms);
    // The horizontal scroll of the timeline below (content x at the left edge).
    void setScrollOffset(int x);
    int leftOrRightMargin() const { return 0; }
    bool isMouseDraggingVernier() const { return m_dragging; }

    // The time under a point of this view (x in view coordinates), before clamping.
    qint64 timeAtViewX(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void moveVernierTo(int viewX);

    TimelineViewController *m_delegate = nullptr;
    TimelineRuler m_ruler;
    double m_maxZoom = TimelineRuler::kMaxZoom;
    double m_minZoom = 0;
    qint64 m_currentTime = 0;
    int m_scrollOffset = 0;
    bool m_dragging = false;
};
