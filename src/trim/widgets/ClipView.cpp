/*
 * Draws one clip of a timeline track and turns mouse and key input on it into calls to its
 * delegate. A press records where it began and which drag it could start; moves past a threshold
 * become a trim or a move, and the release ends that drag or counts as a click. During a trim the
 * clip keeps its own geometry, and a separate marker on the timeline shows the new extent. The
 * drag type, the pointer position and the focus flags are shared by these handlers, so they depend
 * on the order press, move, release.
 */
#include "ClipView.h"

#include "DragFlagView.h"
#include "DrawingFunctions.h"
#include "Localizer.h"
#include "SliceAssistant.h"
#include "SlicesManager.h"
#include "ThemeColor.h"
#include "TimelineViewController.h"
#include "UIManager.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// The hot spot is the middle of the image. A slice that cannot be found gives the fallback shape,
// so there is a usable cursor either way.
QCursor clipSliceCursor(const QString &slice, Qt::CursorShape fallback)
{
    const QImage image = SlicesManager::defaultManager().sliceNamed(slice, QStringLiteral("MainSlice"));
    if (image.isNull())
        return QCursor(fallback);
    return QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
}

} // namespace

ClipView::ClipView(const QRect &frame, const CommonClipPtr &clip, QWidget *parent)
    : QWidget(parent)
    , m_clip(clip)
{
    setGeometry(frame);
    m_orignRect = frame;
    // Without tracking, move events arrive only while a button is held, and the hover branch of
    // mouseMoveEvent would not run. Click focus lets the clip receive the delete keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

ClipView::~ClipView()
{
    // The marker is a child of the timeline widget, not of this clip, so destroying the clip in
    // the middle of a trim would otherwise leave it on screen.
    delete m_trimMarker;
}

// Sets the clip's selected state, which decides its look and whether it can be trimmed. It does
// not move Qt's keyboard focus.
void ClipView::setFocus(bool focus)
{
    if (m_focus == focus)
        return;
    m_focus = focus;
    update();
}

void ClipView::setPositions(qint64 start, qint64 end)
{
    m_startPos = start;
    m_endPos = end;
    // The name is built from the clip index at this moment, so a later change of index shows here
    // only after another call.
    setAccessibleName(QStringLiteral("%1 %2 - %3").arg(segmentName()).arg(start).arg(end));
}

void ClipView::setBeingMoved(bool moved)
{
    m_beingMoved = moved;
    update();
}

// Only a focused clip offers a drag. Clips no wider than kNoHandleWidth have no trim zones, which
// leaves their whole width for moving.
int ClipView::dragTypeAt(int x) const
{
    if (!m_focus || x < 0 || x >= width())
        return DragNone;
    if (width() > kNoHandleWidth) {
        if (x < kHandleWidth)
            return DragLeftTrim;
        if (x >= width() - kHandleWidth)
            return DragRightTrim;
    }
    return DragMove;
}

QCursor ClipView::moveCursor()
{
    return clipSliceCursor(QStringLiteral("timeline-dragmove_"), Qt::OpenHandCursor);
}

void ClipView::updateCursor()
{
    switch (m_dragType) {
    case DragMove:
        setCursor(moveCursor());
        break;
    case DragLeftTrim:
        setCursor(clipSliceCursor(QStringLiteral("timeline-lefttrim_"), Qt::SizeHorCursor));
        break;
    case DragRightTrim:
        setCursor(clipSliceCursor(QStringLiteral("timeline-right_"), Qt::SizeHorCursor));
        break;
    default:
        setCursor(Qt::ArrowCursor);
    }
}

QString ClipView::segmentName() const
{
    return QStringLiteral("%1 %2").arg(Localizer::string(QStringLiteral("Segment"))).arg(m_clipIndex + 1);
}

QString ClipView::backgroundImageName() const
{
    // An empty name tells paintEvent to draw the plain panel.
    return m_focus ? QStringLiteral("Slice-picture-352_") : QString();
}

int ClipView::narrowLimit() const
{
    return m_trackType == 0 || m_trackType == 1 ? 15 : 7;
}

QRect ClipView::nameRect() const
{
    if (m_clipType == CommonClip::Audio && !m_focus)
        return QRect(4, 8, width() - 8, 16);
    // Clips narrower than the margins give a negative width, 12 px wide giving -4, so paintEvent
    // checks the width before it draws the name.
    return QRect(8, 8, width() - 16, 16);
}

void ClipView::paintEvent(QPaintEvent *)
{
    // A clip being moved leaves its place in the track unpainted.
    if (m_beingMoved)
        return;
    QPainter painter(this);
    // Painting is limited to the part on screen, which matters for long clips. With nothing
    // visible the whole rectangle is used instead.
    const QRect visible = visibleRegion().boundingRect().isEmpty() ? rect() : visibleRegion().boundingRect();
    const QColor fill(51, 49, 49);
    const QColor stroke(45, 42, 42);
    const QImage focusLook
        = backgroundImageName().isEmpty() ? QImage() : UIManager::sliceNamedInMain(backgroundImageName());
    // The focused clip is lit by the focus slice; an unfocused one is a dark panel.
    if (width() > narrowLimit()) {
        if (!focusLook.isNull()) {
            painter.fillRect(visible, fill);
            DrawingFunctions::drawImage3PartInVisibleRectOfViewBounds(painter, focusLook, true, visible, rect());
        } else {
            painter.fillRect(visible, fill);
            painter.setPen(stroke);
            // An outline drawn with a one pixel pen extends a pixel past the rectangle's right and
            // bottom, hence the -1 to keep it inside.
            painter.drawRect(visible.adjusted(0, 0, -1, -1));
        }
    } else if (!focusLook.isNull()) {
        painter.fillRect(rect(), fill);
        painter.drawImage(rect(), focusLook);
    } else {
        painter.fillRect(rect(), fill);
        painter.setPen(stroke);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const int inset = m_focus ? 8 : 4;
    if (m_delegate) {
        // The name row ends at y 24 (8 + 16), where the content starts, and 12 px stay free below:
        // a clip 100 px high gets content from 24 to 88.
        if (m_clipType == CommonClip::Video)
            m_delegate->drawVideoClipView(*this, painter, QRect(visible.x(), 24, visible.width(), height() - 36),
                                          QSize(79, 49));
        else if (m_clipType == CommonClip::Audio)
            m_delegate->drawAudioClipView(*this, painter,
                                          QRect(visible.x() + inset, 24, visible.width() - 2 * inset, height() - 36));
    }
    const QRect name = nameRect();
    if (name.width() > 0) {
        painter.setPen(ThemeColor::commonTextColor().resolvedThemeColor());
        QFont small = painter.font();
        small.setPixelSize(11);
        painter.setFont(small);
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(segmentName(), Qt::ElideRight, name.width()));
    }
    if (m_focus && width() > kNoHandleWidth) {
        // The grips of the two trim handles.
        const QColor grip = ThemeColor::commonTextColor().colorWithAlphaComponent(0.55);
        for (const int x : {kHandleWidth / 2 - 1, width() - kHandleWidth / 2 - 1})
            painter.fillRect(QRect(x, height() / 2 - 8, 2, 16), grip);
    }
}

void ClipView::mousePressEvent(QMouseEvent *event)
{
    m_mouseDownToChangeFocus = false;
    m_dragged = false;
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !m_delegate)
        return QWidget::mousePressEvent(event);
    m_mouseDown = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_dragStarted = false;
    // The press is kept in timeline coordinates because clipViewsMoving takes its start and
    // current x in them.
    if (QWidget *timeline = trackView() ? trackView()->parentWidget() : nullptr)
        m_pressTimelineX = mapTo(timeline, event->position().toPoint()).x();
    // Read before the focus changes below: a press on an unfocused clip gives DragNone even at its
    // edge, and mouseMoveEvent later turns that into a move. Trimming therefore needs a clip that
    // was focused before the press.
    m_dragType = dragTypeAt(int(event->position().x()));
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Qt reports the Command key as ControlModifier on macOS. With both modifiers held, this
    // branch wins over Shift.
    if (mods & Qt::ControlModifier) {
        m_shiftKey = false;
        m_commandKey = true;
        m_delegate->setFocusView(*this);
    } else if (mods & Qt::ShiftModifier) {
        m_shiftKey = true;
        m_commandKey = false;
        m_delegate->setFocusView(*this);
    } else {
        m_shiftKey = m_commandKey = false;
        if (!m_focus) {
            // Remembers that this press found the clip unfocused. The release then settles the
            // focus if no drag followed, and a move drag settles it at its first step.
            m_mouseDownToChangeFocus = true;
            m_delegate->setViewNotResetPreFocusViews(*this, true);
        }
    }
}

void ClipView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a double click in place of the second press, so without this the second click would
    // not set up the state that move and release read.
    mousePressEvent(event);
}

void ClipView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mouseDown || !m_delegate) {
        // Hover: which drag a press here would start.
        if (!m_focus)
            return;
        m_dragType = dragTypeAt(int(event->position().x()));
        updateCursor();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // A hand never holds still: the press becomes a drag only once the pointer has left a square of
    // twice the threshold around the press point, so a click stays a click.
    const QPoint moved = event->globalPosition().toPoint() - m_pressGlobal;
    if (!m_dragStarted && std::abs(moved.x()) < kDragThreshold && std::abs(moved.y()) < kDragThreshold)
        return;
    // Stays set until the next press, so bringing the pointer back near the press point does not
    // stop the drag.
    m_dragStarted = true;
    // In the parent's coordinates, the same as x(), so the trim code can compare the two directly.
    m_mouseX = int(std::trunc(mapToParent(event->position()).x()));
    if (m_dragType == DragNone) {
        if (!rect().contains(event->position().toPoint()))
            return;
        m_dragType = DragMove;
    }
    if (m_dragType == DragLeftTrim || m_dragType == DragRightTrim) {
        // The first trim step makes this clip the focused one, and m_dragged keeps later steps
        // from repeating it.
        if (!m_dragged) {
            m_delegate->resetAllFocusClipViews();
            m_delegate->setViewNotResetPreFocusViews(*this, true);
        }
        m_dragged = true;
        clipViewTrimming();
        return;
    }
    if (m_mouseDownToChangeFocus) {
        m_delegate->resetAllFocusClipViews();
        m_delegate->setViewNotResetPreFocusViews(*this, true);
        m_mouseDownToChangeFocus = false;
    }
    m_dragged = true;
    QWidget *timeline = trackView() ? trackView()->parentWidget() : nullptr;
    m_delegate->clipViewsMoving(m_pressTimelineX,
                                timeline ? mapTo(timeline, event->position().toPoint()).x() : m_mouseX);
}

// Snaps the trimmed edge and sets m_mouseX and m_curTrimmingTime together. Edges of other clips
// come first, then this clip's own end, then the free position. The first edge within reach wins,
// not the nearest. With a threshold of 10, a pointer at 205 snaps to a clip starting at 200. The
// caller must have checked m_delegate.
void ClipView::sortCurrentDraggingPoint()
{
    if (m_dragType != DragLeftTrim && m_dragType != DragRightTrim)
        return;
    const int threshold = std::max(m_delegate->minTrimmingOffsetDistance(), 10);
    for (ClipView *other : m_delegate->allClipViews()) {
        if (other == this || !other->clip())
            continue;
        if (std::abs(other->x() - m_mouseX) <= threshold) {
            m_mouseX = other->x();
            // The neighbour's own time is taken instead of converting the pixel back, which could
            // miss its edge by the rounding of the scale.
            m_curTrimmingTime = other->clip()->position();
            return;
        }
        if (std::abs(other->x() + other->width() - m_mouseX) <= threshold) {
            m_mouseX = other->x() + other->width();
            m_curTrimmingTime = other->clip()->position() + other->clip()->duration();
            return;
        }
    }
    const CommonClipPtr own = clip();
    if (own && std::abs(x() + width() - m_mouseX) < threshold) {
        m_mouseX = x() + width();
        m_curTrimmingTime = own->position() + own->duration();
        return;
    }
    // Going to a time and back puts the pointer on the pixel where that time is drawn, so the
    // marker and the time agree.
    m_curTrimmingTime = m_delegate->timeOfClipViewAtPositionPixel(nullptr, m_mouseX, {});
    m_mouseX = m_delegate->timeToPixel(m_curTrimmingTime);
}

// Returns how far the dragged edge moves, positive to the right, held between the outward limit
// and the minimum width. For a clip at x 100, 200 px wide, with a minimum of 10, a right edge
// dragged to 105 asks for -195 and gets -190, leaving 10 px.
int ClipView::leftOrRightTrimDistance(bool *clamped) const
{
    const int minimum = m_delegate ? m_delegate->minTrimmingOffsetDistance() : 0;
    const int w = width();
    int distance = 0;
    bool wasClamped = false;
    if (m_dragType == DragRightTrim) {
        distance = m_mouseX - w - x();
        if (distance > m_maxRightTrimPixel) {
            distance = m_maxRightTrimPixel;
            wasClamped = true;
        } else if (distance < minimum - w) {
            distance = minimum - w;
            wasClamped = true;
        }
    } else {
        distance = m_mouseX - x();
        if (distance < m_minLeftTrimPixel) {
            distance = m_minLeftTrimPixel;
            wasClamped = true;
        } else if (distance > w - minimum) {
            distance = w - minimum;
            wasClamped = true;
        }
    }
    if (clamped)
        *clamped = wasClamped;
    return distance;
}

void ClipView::clipViewTrimming()
{
    // Snapping must come first, since the distance is computed from the m_mouseX it adjusts.
    sortCurrentDraggingPoint();
    bool clamped = false;
    const int distance = leftOrRightTrimDistance(&clamped);
    QWidget *timeline = trackView() ? trackView()->parentWidget() : nullptr;
    if (!timeline)
        return;
    const int top = y() + trackView()->y();
    // The opposite edge stays put: a left trim by 30 px of a clip at 100, 200 px wide, gives a
    // marker from 130 to 300.
    const QRect marker = m_dragType == DragRightTrim ? QRect(x(), top, width() + distance, height())
                                                     : QRect(x() + distance, top, width() - distance, height());
    if (!m_trimMarker) {
        m_trimMarker = new DragFlagView(DragFlagView::TrimFlag, m_trackType, timeline);
        m_trimMarker->show();
    }
    m_trimMarker->setGeometry(marker.normalized());
    m_trimMarker->raise();
    if (clamped)
        setCursor(clipSliceCursor(QStringLiteral("timeline-disabletrim_"), Qt::ForbiddenCursor));
    else
        updateCursor();
    // The preview follows the marker's moving edge, so it respects the clamping. The sum is used
    // because QRect::right() would be one pixel less.
    m_delegate->clipViewTrimmingToSeekPlayer(m_dragType == DragRightTrim ? marker.x() + marker.width() : marker.x());
}

void ClipView::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseDown = false;
    if (!m_delegate)
        return;
    // The delegate calls below may destroy this clip, so self is tested before members are touched
    // again.
    QPointer<ClipView> self(this);
    bool trimEnded = false;
    // An existing marker is the sign that a trim took place, since only clipViewTrimming creates
    // one.
    if (m_trimMarker) {
        delete m_trimMarker;
        // The time of the edge where it was let go (snapped during the drag).
        m_delegate->clipViewTrimmingDidEnded(*this);
        trimEnded = true;
        if (!self)
            return;
        m_dragType = DragNone;
    } else if (m_dragged && m_dragType == DragMove) {
        m_delegate->clipViewsMovingDidEnded();
        if (!self)
            return;
    }
    // Reached as a plain click: no drag and no modifier. The press that focused the clip only
    // confirms the focus, and a click on a clip focused earlier moves the preview.
    if (!m_dragged && m_focus && !m_shiftKey && !m_commandKey) {
        if (m_mouseDownToChangeFocus) {
            m_mouseDownToChangeFocus = false;
            m_delegate->setFocusView(*this);
        } else if (!trimEnded) {
            // A click on a focused clip seeks the preview there (never before 0).
            const int pixel = int(std::trunc(mapToParent(event->position()).x())) - 4;
            m_delegate->clipViewTrimmingToSeekPlayer(std::max(0, pixel));
        }
    }
    if (self) {
        m_shiftKey = m_commandKey = false;
        m_dragged = false;
    }
}

void ClipView::leaveEvent(QEvent *event)
{
    // While the button is down the drag type must survive the pointer leaving the clip, or the
    // drag would lose its kind halfway.
    if (m_focus && !m_mouseDown) {
        m_dragType = DragNone;
        updateCursor();
    }
    QWidget::leaveEvent(event);
}

void ClipView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_delegate) {
        m_delegate->deleteFocusClips();
        return;
    }
    // The base class ignores the event, which lets other keys reach the parent widget.
    QWidget::keyPressEvent(event);
}

void ClipView::contextMenuEvent(QContextMenuEvent *)
{
    // A clip that is already focused keeps the selection as it is, so a right click on one of
    // several focused clips does not reduce it to one.
    if (!m_delegate || m_focus)
        return;
    m_delegate->resetAllFocusClipViews();
    m_delegate->setViewNotResetPreFocusViews(*this, true);
    m_delegate->clipViewsFocused(*this);
}
