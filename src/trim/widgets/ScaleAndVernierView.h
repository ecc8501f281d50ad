#pragma once

#include "TimelineRuler.h"

#include <QImage>
#include <QWidget>

#include <utility>

class TimelineViewController;

// The time scale above the timeline: ticks and time labels from its ruler, and the play-head knob.
// A press on the knob and a drag move the play head (never before 0 nor past the timeline's end); a
// click beside the knob moves it there on release; a press beside the knob and a drag zooms, keeping
// the time at the left edge in place, so the pressed time follows the pointer. The knob moves on the
// clip-move step grid. Wheel events over it do nothing. It scrolls horizontally with the timeline.
class ScaleAndVernierView : public QWidget
{
    Q_OBJECT
public:
    // What the current press does: 0 nothing or a zoom drag, 1 the knob, 2 a click beside the knob.
    enum MouseMoveType { MoveNone = 0, MoveKnob = 1, MoveRuler = 2 };
    // The band at each side of the visible part where the pointer is the plain arrow.
    static constexpr int kCursorInset = 7;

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
    int scrollOffset() const { return m_scrollOffset; }
    int leftOrRightMargin() const { return 0; }
    bool isMouseDraggingVernier() const { return m_dragging; }
    int vernierPosition() const { return m_vernierPos; }
    int mouseMoveType() const { return m_mouseMoveType; }
    // A position rounded toward zero to the step grid of the knob.
    int sortVernierPosition(int position) const;
    // The knob's rectangle in view coordinates.
    QRect knobRect() const;

    // The time under a point of this view (x in view coordinates), before clamping.
    qint64 timeAtViewX(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // The time and knob position at a content position, limited to 0 .. the timeline's last time.
    std::pair<qint64, int> limitedVernier(int position) const;
    // Moves the play head to a point of this view (snapped and limited) and reports it.
    void moveVernierToViewX(int x);
    void updateCursorAt(const QPoint &point);
    void performTimelineScaledChanged();

    TimelineViewController *m_delegate = nullptr;
    TimelineRuler m_ruler;
    QImage m_vernierBtn;
    double m_maxZoom = TimelineRuler::kMaxZoom;
    double m_minZoom = 0;
    qint64 m_currentTime = 0;
    int m_vernierPos = 0;
    int m_scrollOffset = 0;
    bool m_dragging = false;
    bool m_pressed = false;
    int m_mouseMoveType = MoveNone;
    QPoint m_mouseDownPoint;
    qint64 m_mouseDownTime = 0;
    qint64 m_startTime = 0;
    int m_maxPixel = 0;
    int m_minPixel = 0;
    bool m_zoomReportPending = false;
    qint64 m_zoomLeftTime = 0;
};
