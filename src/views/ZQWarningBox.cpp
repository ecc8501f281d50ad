/*
 * Builds, fills and places the warning window that the process shares. A call to
 * zq_show_warningbox hides a box still on screen, passes the record to setParameter, which copies
 * it and sizes the window, then places the box, ties it to its parent and shows it. It never
 * creates the box, so loadSharedBox or a constructor must have run first. Keys and loss of
 * activation only hide the box, so the same widget serves the next call.
 */
#include "ZQWarningBox.h"

#include "ThemeColor.h"
#include "UIManager.h"
#include "ViewDrawing.h"
#include "WindowPlacement.h"
#include "ZQTextFieldURL.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// The QPointer turns null when the box is destroyed, so no stale pointer is handed out and
// loadSharedBox can create another.
QPointer<ZQWarningBox> &shared()
{
    static QPointer<ZQWarningBox> box;
    return box;
}

constexpr int kTextX = 80;
constexpr int kMarginRight = 20;

// Mirrors a y-down rectangle about y = 0: y 100 with height 50 becomes y -150, so top() then holds
// the lower edge on screen. Screen and parent go through the same mirroring and stay comparable.
QRectF upRect(const QRectF &r)
{
    return QRectF(r.x(), -(r.y() + r.height()), r.width(), r.height());
}

} // namespace

ZQWarningBox::ZQWarningBox(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , icon_(new QLabel(this))
    , header_(new QLabel(this))
    , textA_(new QLabel(this))
    , textB_(new QLabel(this))
    , textC_(new ZQTextFieldURL(this))
{
    // The layout: the icon at the left, the four lines beside it.
    defaultTextWidth_ = 300;
    // 80 + 300 + 20 gives a window 400 wide.
    defaultWindowWidth_ = kTextX + defaultTextWidth_ + kMarginRight;
    resize(int(defaultWindowWidth_), 150);
    icon_->setGeometry(20, 24, 48, 48);
    icon_->setScaledContents(true);
    header_->setFont(ViewDrawing::systemFont(15, true));
    for (QLabel *l : {textA_, textB_, static_cast<QLabel *>(textC_)})
        l->setFont(ViewDrawing::systemFont(13));
    // The first box constructed becomes the shared one, even when it was not made by
    // loadSharedBox; later ones leave it in place.
    if (!shared())
        shared() = this;
    applyTheme();
}

ZQWarningBox::~ZQWarningBox() = default;

ZQWarningBox *ZQWarningBox::loadSharedBox()
{
    if (!shared())
        shared() = new ZQWarningBox;
    return shared();
}

ZQWarningBox *ZQWarningBox::sharedBox()
{
    return shared();
}

void ZQWarningBox::applyTheme()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColor::windowBackgroundColor());
    setPalette(pal);
    setAutoFillBackground(true);
    const QString textColor = ThemeColor::color_B1B1B1().resolvedThemeColor().name();
    // textC_ is left out because its colour depends on the link and is set in setParameter.
    for (QLabel *l : {header_, textA_, textB_})
        l->setStyleSheet(QStringLiteral("color: %1;").arg(textColor));
    icon_->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-1239_"))));
}

void ZQWarningBox::resizeEvent(QResizeEvent *event)
{
    // Below a window width of 100 the labels get width 0 rather than a negative one.
    const int textWidth = std::max(0, width() - kTextX - kMarginRight);
    header_->setGeometry(kTextX, 20, textWidth, 22);
    textA_->setGeometry(kTextX, 50, textWidth, 18);
    textB_->setGeometry(kTextX, 72, textWidth, 18);
    textC_->setGeometry(kTextX, 94, textWidth, 18);
    QWidget::resizeEvent(event);
}

void ZQWarningBox::setParameter(const ZQWarningBoxParameter &parameter)
{
    parameter_ = parameter;
    textC_->setParameter(parameter_);
    header_->setText(parameter_.str_header);
    textA_->setText(parameter_.str_text_a);
    textB_->setText(parameter_.str_text_b);
    QFont linkFont = ViewDrawing::systemFont(13);
    if (!parameter_.str_url_c.isEmpty()) {
        linkFont.setUnderline(true);
        textC_->setStyleSheet(
            QStringLiteral("color: %1;").arg(ThemeColor::controlTextHighlightColor().resolvedThemeColor().name()));
    } else {
        textC_->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColor::color_B1B1B1().resolvedThemeColor().name()));
    }
    textC_->setFont(linkFont);
    textC_->setText(parameter_.str_text_c);
    textC_->setCursor(parameter_.str_url_c.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);

    // These must stay the fonts the constructor gives the labels, or the measured widths no longer
    // match the drawn text.
    const QFontMetricsF headerMetrics(ViewDrawing::systemFont(15, true));
    const QFontMetricsF lineMetrics(ViewDrawing::systemFont(13));
    const qreal widest = std::max(
        {headerMetrics.horizontalAdvance(parameter_.str_header), lineMetrics.horizontalAdvance(parameter_.str_text_a),
         lineMetrics.horizontalAdvance(parameter_.str_text_b), lineMetrics.horizontalAdvance(parameter_.str_text_c)});
    // Rounds up so that a fractional width does not cut the text. The height stays; resizeEvent
    // fits the labels to the new width.
    resize(int(std::ceil(WindowPlacement::warningBoxWidth(widest, defaultTextWidth_, defaultWindowWidth_))), height());
}

void ZQWarningBox::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible) {
        raise();
        activateWindow();
    }
}

void ZQWarningBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Without a link the space key does nothing, yet it is still consumed.
        if (isVisible() && !parameter_.str_url_c.isEmpty()) {
            ZQTextFieldURL::openUrl(QUrl::fromUserInput(parameter_.str_url_c));
            if (parameter_.bClickURLtoClose)
                hide();
        }
        return;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Clear:
        if (isVisible())
            hide();
        return;
    default:
        event->ignore();
    }
}

void ZQWarningBox::changeEvent(QEvent *event)
{
    // The event comes on gaining activation as well as on losing it, hence the isActiveWindow()
    // test.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && parameter_.bResignClose && isVisible())
        hide();
    QWidget::changeEvent(event);
}

void SetWindowLocate(QWidget *window, QWidget *parent, float x, float y)
{
    if (!window)
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF screenRect = screen ? upRect(screen->geometry()) : QRectF();
    std::optional<QRectF> parentRect;
    // The parent may be a child widget; the frame of its top-level window is what counts.
    if (parent)
        parentRect = upRect(parent->window()->frameGeometry());
    const QRectF frame = window->frameGeometry();
    // The origin is the frame's lower left corner with y up. For a frame 150 high, an origin y of
    // -425 turns into a top edge of 425 - 150 = 275.
    const QPointF origin = WindowPlacement::locateOrigin(frame, parentRect, screenRect, x, y);
    // Back to y down: the frame's top edge.
    window->move(QPointF(origin.x(), -(origin.y() + frame.height())).toPoint());
}

int zq_show_warningbox(const ZQWarningBoxParameter *parameter)
{
    ZQWarningBox *box = ZQWarningBox::sharedBox();
    if (!parameter || !box)
        return -1;
    if (box->isVisible())
        box->setVisible(false);
    // Comes before placing, because it can change the width from which the position is worked out.
    box->setParameter(*parameter);
    box->setWindowTitle(parameter->str_title);
    SetWindowLocate(box, parameter->ParentWin, parameter->position_x, parameter->position_y);
    // One level above the parent: transient for it; without a parent, floating above other windows.
    QWidget *parent = parameter->ParentWin;
    // Changing window flags hides a widget and can replace its native window, so this precedes
    // winId() and the final show.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, parent == nullptr);
    // Forces the native window into being; otherwise windowHandle() could be null and the
    // transient parent would not be set.
    box->winId();
    // Passing null also clears the transient parent left by an earlier call.
    if (QWindow *handle = box->windowHandle())
        handle->setTransientParent(parent && parent->window()->windowHandle() ? parent->window()->windowHandle()
                                                                              : nullptr);
    box->setVisible(true);
    // The window frame is known only once the box is shown: place it again with the frame.
    SetWindowLocate(box, parameter->ParentWin, parameter->position_x, parameter->position_y);
    return 0;
}
