#pragma once

#include "CommonClip.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "DragFlagView.h"
class TimelineViewController;

// One clip on its track: its thumbnails or waveform (drawn by the controller), its name, and, while
// focused, trim handles at both ends. A press focuses, a drag on a handle trims (the model changes at
// release), a drag on the body moves the focused clips, a click seeks the preview, Delete deletes.
class ClipView : public QWidget
{
    Q_OBJECT
public:
    // What a drag does: 0 nothing, 1 move, 2 trim the left edge, 3 trim the right edge.
    enum DragType { DragNone = 0, DragMove = 1, DragLeftTrim = 2, DragRightTrim = 3 };
    static constexpr int kHandleWidth = 10;
    // Clips this narrow or narrower have no handles: a drag always moves them.
    static constexpr int kNoHandleWidth = 20;
    // A press becomes a drag once the pointer has moved this far on either axis.
    static constexpr int kDragThreshold = 10;

    ClipView(const QRect &frame, const CommonClipPtr &clip, QWidget *parent = nullptr);
    ~ClipView() override;

    void setDelegate(TimelineViewController *delegate) { m_delegate = delegate; }
    CommonClipPtr clip() const { return m_clip.lock(); }

    int clipIndex() const { return m_clipIndex; }
    void setClipIndex(int index) { m_clipIndex = index; }
    qint64 trackType() const { return m_trackType; }
    void setTrackType(qint64 type) { m_trackType = type; }
    int piptrackIndex() const { return m_trackIndex; }
    void setPiptrackIndex(int index) { m_trackIndex = index; }
    bool focus() const { return m_focus; }
    void setFocus(bool focus);
    qint64 clipType() const { return m_clipType; }
    void setClipType(qint64 type) { m_clipType = type; }
    // A name the controller gives (the item's title); the clip shows segmentName instead.
    QString strName() const { return m_name; }
    void setStrName(const QString &name) { m_name = name; }
    // "Segment" and the clip's number from 1.
    QString segmentName() const;
    // The skin slice of the focus look; empty when not focused.
    QString backgroundImageName() const;
    qint64 startPos() const { return m_startPos; }
    qint64 endPos() const { return m_endPos; }
    void setPositions(qint64 start, qint64 end);
    int minLeftTrimPixel() const { return m_minLeftTrimPixel; }
    void setMinLeftTrimPixel(int pixel) { m_minLeftTrimPixel = pixel; }
    int maxRigthTrimPixel() const { return m_maxRightTrimPixel; }
    void setMaxRigthTrimPixel(int pixel) { m_maxRightTrimPixel = pixel; }
    QImage imgThumb() const { return m_imgThumb; }
    void setImgThumb(const QImage &image) { m_imgThumb = image; }
    QRect orignRect() const { return m_orignRect; }
    void setOrignRect(const QRect &rect) { m_orignRect = rect; }
    // While its clip is being dragged elsewhere the view stays (it holds the mouse) but draws nothing.
    bool isBeingMoved() const { return m_beingMoved; }
    void setBeingMoved(bool moved);

    int dragType() const { return m_dragType; }
    qint64 curTrimmingTime() const { return m_curTrimmingTime; }
    // The trim marker while a trim is under way.
    DragFlagView *trimMarker() const { return m_trimMarker; }
    bool isCommondKeyDown() const { return m_commandKey; }
    bool isShiftKeyDown() const { return m_shiftKey; }

    // The cursor over a clip that a drag would move.
    static QCursor moveCursor();

    // The drag type the pointer at x (view coordinates) would start.
    int dragTypeAt(int x) const;
    // The trim distance for the current pointer (pixels the edge moves) and whether it was clamped.
    int leftOrRightTrimDistance(bool *clamped = nullptr) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void clipViewTrimming();
    void sortCurrentDraggingPoint();
    void updateCursor();
    int narrowLimit() const;
    QRect nameRect() const;
    QWidget *trackView() const { return parentWidget(); }

    TimelineViewController *m_delegate = nullptr;
    std::weak_ptr<CommonClip> m_clip;
    int m_clipIndex = 0;
    qint64 m_trackType = 0;
    int m_trackIndex = 0;
    bool m_focus = false;
    qint64 m_clipType = 0;
    QString m_name;
    qint64 m_startPos = 0;
    qint64 m_endPos = 0;
    int m_minLeftTrimPixel = 0;
    int m_maxRightTrimPixel = 0;
    QImage m_imgThumb;
    QRect m_orignRect;
    bool m_beingMoved = false;

    int m_dragType = DragNone;
    qint64 m_curTrimmingTime = 0;
    int m_mouseX = 0; // the drag point's x in the track view
    int m_pressTimelineX = 0; // where the press was, in the timeline view
    QPointer<DragFlagView> m_trimMarker;
    bool m_mouseDown = false;
    QPoint m_pressGlobal;
    bool m_dragStarted = false;
    bool m_dragged = false;
    bool m_mouseDownToChangeFocus = false;
    bool m_commandKey = false;
    bool m_shiftKey = false;
};
