/*
 * Shows a widget inside a frameless, translucent bubble attached to a point. relayout turns point,
 * side and style into the window frame, the view's place, the mask and a queued copy of the
 * parent's pixels. Setters that affect the layout reach it through redisplay, as do moves and
 * resizes of the watched parent window; colours, image and border width only repaint. Escape and
 * loss of activation just emit didResignKey, leaving the reaction to the receiver.
 */
#include "MAAttachedWindow.h"

#include "ThemeColor.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

using namespace AttachedWindowGeometry;

namespace {

// Screen coordinates here are y down; the geometry is y up. Negating y maps one onto the other.
QPointF upPoint(const QPointF &p)
{
    return QPointF(p.x(), -p.y());
}

QRectF upRect(const QRectF &r)
{
    // The bottom edge becomes the origin: y 100 with height 50 gives -150, and the same formula
    // turns -150 back into 100.
    return QRectF(r.x(), -(r.y() + r.height()), r.width(), r.height());
}

bool isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

std::unique_ptr<MAAttachedWindow> MAAttachedWindow::create(QWidget *view, const QPoint &point, QWidget *inWindow,
                                                           int side, qreal distance)
{
    // The constructor dereferences the view at once, so null has to be refused here.
    if (!view)
        return nullptr;
    return std::unique_ptr<MAAttachedWindow>(new MAAttachedWindow(view, point, inWindow, side, distance));
}

// Wayland does not let a client position an ordinary top-level window itself, so a popup, placed
// relative to its parent, is used there.
MAAttachedWindow::MAAttachedWindow(QWidget *view, const QPoint &point, QWidget *inWindow, int side, qreal distance)
    : QWidget(nullptr, (isWayland() ? Qt::Popup : Qt::Tool) | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , borderColor_(ThemeColor::attachedWindowBorderColor().resolvedThemeColor())
    , fillColor_(ThemeColor::attachedWindowFillColor().resolvedThemeColor())
    , tipView_(view)
    , point_(point)
    , side_(side)
    , distance_(distance)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The view becomes a child and is deleted with this window unless setTipView releases it
    // first. Reparenting hides a widget, hence the show that follows.
    view->setParent(this);
    view->show();
    // Must precede the choice of side, which needs inWindow_ to map the point and to supply the
    // parent's frame.
    watchParent(inWindow);
    // Automatic is replaced by a concrete side once, here; later layouts keep that side even when
    // the parent moves.
    if (side_ == Automatic) {
        const QSize v = view->size();
        QScreen *screen = inWindow && inWindow->screen() ? inWindow->screen() : QGuiApplication::primaryScreen();
        const QRectF visible = screen ? upRect(screen->availableGeometry()) : QRectF();
        std::optional<QRectF> parentFrame;
        if (inWindow_)
            parentFrame = upRect(inWindow_->window()->frameGeometry());
        const QPointF global = inWindow_ ? QPointF(inWindow_->mapToGlobal(point_)) : QPointF(point_);
        side_ = bestSide(v, upPoint(global), distance_, style_, visible, parentFrame);
    }
    relayout();
}

MAAttachedWindow::~MAAttachedWindow()
{
    if (inWindow_)
        inWindow_->window()->removeEventFilter(this);
}

void MAAttachedWindow::watchParent(QWidget *window)
{
    if (inWindow_)
        inWindow_->window()->removeEventFilter(this);
    inWindow_ = window;
    if (!window)
        return;
    window->window()->installEventFilter(this);
    // Forces the native window into existence; before that windowHandle may be null and the
    // transient parent could not be set.
    winId();
    if (QWindow *handle = windowHandle(); handle && window->window()->windowHandle())
        handle->setTransientParent(window->window()->windowHandle());
}

void MAAttachedWindow::setInWindow(QWidget *window)
{
    // Switches the watched window only; the bubble itself moves at the next layout.
    watchParent(window);
}

void MAAttachedWindow::relayout()
{
    if (!tipView_)
        return;
    // Without a parent widget the point is already taken as a screen position.
    const QPointF global = inWindow_ ? QPointF(inWindow_->mapToGlobal(point_)) : QPointF(point_);
    const Frames f = AttachedWindowGeometry::geometry(side_, tipView_->size(), upPoint(global), distance_, style_);
    const QRectF down = upRect(f.window);
    setGeometry(down.toAlignedRect());
    // Kept y up for bubblePath, so it must be stored before the mask is built. Moving the view
    // needs the flip: in a window 100 high, a view at y 20 and 50 high lands 30 from the top.
    viewFrame_ = f.view;
    // The view's frame is y up inside the window.
    tipView_->move(QPointF(f.view.x(), f.window.height() - f.view.y() - f.view.height()).toPoint());
    setMask(bubbleMask());
    // Copied once the parent has settled at its new place, not in the middle of its move or resize.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // With this object as receiver, Qt drops the queued call if the bubble is destroyed
            // first.
            takeBackdrop();
            update();
        },
        Qt::QueuedConnection);
    update();
}

void MAAttachedWindow::takeBackdrop()
{
    // Cleared first, so that each early return leaves no stale pixels behind.
    backdrop_ = QImage();
    QWidget *parentWindow = inWindow_ ? inWindow_->window() : nullptr;
    if (!parentWindow || !parentWindow->isVisible() || !isVisible())
        return;
    const QRect under
        = QRect(parentWindow->mapFromGlobal(geometry().topLeft()), size()).intersected(parentWindow->rect());
    if (under.isEmpty())
        return;
    backdrop_ = parentWindow->grab(under).toImage();
    // A bubble starting 10 pixels left of the parent has its copy drawn at x 10, since the parent
    // has no pixels for that strip.
    backdropOffset_ = under.topLeft() - parentWindow->mapFromGlobal(geometry().topLeft());
}

void MAAttachedWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Layouts done while hidden skip the copy, so it is taken now that the window counts as
    // visible.
    takeBackdrop();
}

QBitmap MAAttachedWindow::bubbleMask() const
{
    // A little wider than the shape: the antialiased rim lies inside the mask and fades out there,
    // instead of being cut to whole pixels by it.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter p(&mask);
    // The pen is centred on the outline, so a width of 3 adds 1.5 pixels outside it.
    p.setPen(QPen(Qt::color1, 3));
    p.setBrush(Qt::color1);
    p.drawPath(bubblePath());
    return mask;
}

QPainterPath MAAttachedWindow::bubblePath() const
{
    // Maps y to height - y: in a window 100 high, 20 becomes 80.
    const QTransform flip(1, 0, 0, -1, 0, height());
    return flip.map(backgroundPath(side_, viewFrame_, style_));
}

void MAAttachedWindow::redisplay()
{
    // A parent event arriving during a layout would otherwise start a second one inside it.
    if (redisplaying_)
        return;
    redisplaying_ = true;
    relayout();
    redisplaying_ = false;
}

void MAAttachedWindow::setBackgroundColor(const QColor &color)
{
    // An image takes precedence over the colour when painting, so even an unchanged colour must go
    // on to clear it.
    if (color == fillColor_ && pattern_.isNull())
        return;
    fillColor_ = color;
    pattern_ = QImage();
    update();
}

void MAAttachedWindow::setBackgroundImage(const QImage &image)
{
    // Null does not remove the current image; setBackgroundColor does that.
    if (image.isNull())
        return;
    pattern_ = image;
    update();
}

void MAAttachedWindow::setBorderColor(const QColor &color)
{
    if (color == borderColor_)
        return;
    borderColor_ = color;
    update();
}

void MAAttachedWindow::setBorderWidth(qreal width)
{
    if (width == style_.borderWidth)
        return;
    style_.borderWidth = cappedBorderWidth(width, style_.viewMargin);
    update();
}

void MAAttachedWindow::setViewMargin(qreal margin)
{
    if (margin == style_.viewMargin)
        return;
    style_.viewMargin = cappedViewMargin(margin);
    // The margin bounds the radius, and the radius the arrow's base.
    setCornerRadius(style_.cornerRadius);
    redisplay();
}

// Has no early return for an equal width: setCornerRadius passes the stored width back in to have
// it capped against the new radius and laid out.
void MAAttachedWindow::setArrowBaseWidth(qreal width)
{
    const QSizeF view = tipView_ ? QSizeF(tipView_->size()) : QSizeF();
    style_.arrowBaseWidth
        = cappedArrowBaseWidth(width, view, style_.viewMargin, style_.cornerRadius, style_.drawsRoundCornerBesideArrow);
    redisplay();
}

void MAAttachedWindow::setArrowHeight(qreal height)
{
    if (height == style_.arrowHeight)
        return;
    style_.arrowHeight = height;
    redisplay();
}

void MAAttachedWindow::setHasArrow(bool hasArrow)
{
    if (hasArrow == style_.hasArrow)
        return;
    style_.hasArrow = hasArrow;
    redisplay();
}

void MAAttachedWindow::setCornerRadius(qreal radius)
{
    const QSizeF view = tipView_ ? QSizeF(tipView_->size()) : QSizeF();
    // The radius is capped with the present arrow base, then the base is capped again with the new
    // radius; that second call also does the redisplay.
    style_.cornerRadius = cappedCornerRadius(radius, view, style_.viewMargin, style_.arrowBaseWidth);
    setArrowBaseWidth(style_.arrowBaseWidth);
}

void MAAttachedWindow::setDrawsRoundCornerBesideArrow(bool rounded)
{
    if (rounded == style_.drawsRoundCornerBesideArrow)
        return;
    style_.drawsRoundCornerBesideArrow = rounded;
    redisplay();
}

void MAAttachedWindow::setPointSide(const QPoint &point, int side)
{
    point_ = point;
    side_ = side;
    redisplay();
}

void MAAttachedWindow::placeOnScreen(const QList<Placement> &placements)
{
    if (placements.isEmpty())
        return;
    // The first candidate's point picks the screen against which all candidates are measured.
    const QPoint first = inWindow_ ? inWindow_->mapToGlobal(placements.first().point) : placements.first().point;
    const QScreen *screen = QGuiApplication::screenAt(first);
    if (!screen)
        screen = inWindow_ ? inWindow_->screen() : QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    Placement best = placements.first();
    // Starting at -1 lets even a candidate with nothing on screen, area 0, be recorded; the strict
    // comparison keeps the earlier one on a tie.
    qint64 bestShown = -1;
    for (const Placement &p : placements) {
        // Lays out at once, so geometry below is already this candidate's. The first one that fits
        // is therefore in place when the method returns; without a screen the first candidate
        // stays.
        setPointSide(p.point, p.side);
        const QRect frame = geometry();
        if (!screen || visible.contains(frame))
            return;
        const QRect part = visible.intersected(frame);
        // A 200 by 100 frame hanging 50 over the right edge shows 15000 and beats one showing 200
        // by 60, which is 12000.
        if (const qint64 shown = qint64(part.width()) * part.height(); shown > bestShown) {
            best = p;
            bestShown = shown;
        }
    }
    // The loop left the last candidate applied, so the best one has to be set again.
    setPointSide(best.point, best.side);
}

void MAAttachedWindow::setTipView(QWidget *view)
{
    if (tipView_ == view)
        return;
    if (tipView_) {
        tipView_->hide();
        // The old view loses its parent and is no longer deleted with this window; it passes to
        // the caller.
        tipView_->setParent(nullptr);
    }
    tipView_ = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    redisplay();
}

void MAAttachedWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Filled, never clipped to the shape: a clip path cuts to whole pixels and leaves jagged edges.
    const QPainterPath path = bubblePath();
    // Where the window system cannot blend the rim with what lies beneath, the parent's own pixels
    // stand in for it (with a compositor the result looks the same).
    if (!backdrop_.isNull())
        p.drawImage(backdropOffset_, backdrop_);
    // The textured brush tiles the image across the shape instead of stretching it.
    if (!pattern_.isNull())
        p.fillPath(path, QBrush(pattern_));
    else
        p.fillPath(path, fillColor_);
    // The border runs inside the shape, borderWidth wide: the inner half of a stroke twice as wide.
    if (style_.borderWidth > 0) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * style_.borderWidth * style_.scale);
        stroker.setJoinStyle(Qt::MiterJoin);
        // With borderWidth 1 and scale 1 the stroke is 2 wide, and the intersection removes its
        // outer half.
        p.fillPath(stroker.createStroke(path).intersected(path), borderColor_);
    }
}

void MAAttachedWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape ends here; the base handler would close a popup by itself.
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT didResignKey();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MAAttachedWindow::changeEvent(QEvent *event)
{
    // The visibility test keeps a window that is already hidden from reporting the change.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        Q_EMIT didResignKey();
    QWidget::changeEvent(event);
}

bool MAAttachedWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (inWindow_ && watched == inWindow_->window()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        redisplay();
    // The event is observed, not consumed, so the parent still handles its own move or resize.
    return QWidget::eventFilter(watched, event);
}
