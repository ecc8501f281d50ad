/*
 * Shows one shared bubble window at a screen point and reuses it for each tip. The text paths
 * fetch the bubble, which creates or hides it, then fill and size its single label, convert the
 * target point to screen coordinates and hand both to show(). A caller's own view skips the label
 * step. show() activates the bubble, and the event filter installed on it turns the later loss of
 * activation into a close that the delegate hears about.
 */
#include "ShowTipMessage.h"

#include "ThemeColor.h"
#include "TipBubbleWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <mutex>

ShowTipMessage &ShowTipMessage::share()
{
    // Thread-safe one-time construction; the bubble itself is made on the main thread at first use.
    static ShowTipMessage instance;
    return instance;
}

ShowTipMessage::ShowTipMessage() = default;

ShowTipMessage::~ShowTipMessage()
{
    // At process exit the application object may already be gone, and widgets cannot be destroyed
    // without it; the bubble is then left to the operating system.
    if (!QCoreApplication::instance())
        (void)tipWindow_.release();
}

// Not a plain getter: it hides a bubble that is on screen and refreshes its background, so each
// tip starts hidden and in the current theme's colour.
TipBubbleWindow *ShowTipMessage::getTipWindow()
{
    if (!tipWindow_) {
        tipWindow_ = std::make_unique<TipBubbleWindow>();
        tipWindow_->setBorderWidth(10);
        tipWindow_->setCornerRadius(10);
        tipWindow_->setArrowBaseWidth(16);
        tipWindow_->setArrowHeight(6);
        tipWindow_->installEventFilter(this);
        // Destroys the bubble while the application object still exists; the singleton itself
        // outlives it.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { tipWindow_.reset(); });
        auto *field = new QLabel(tipWindow_.get());
        QFont f(QStringLiteral("Helvetica"));
        f.setPixelSize(12);
        field->setFont(f);
        field->setGeometry(0, 0, 50, 20);
        field->setAlignment(Qt::AlignCenter);
        field->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        field->hide();
        tipTextField_ = field;
    }
    tipWindow_->hide();
    tipWindow_->setBackgroundColor(ThemeColor::boxContentColor());
    return tipWindow_.get();
}

QWidget *ShowTipMessage::tipWindow()
{
    // getTipWindow() would hide a shown tip, so it runs here only when there is no bubble yet.
    if (!tipWindow_)
        getTipWindow();
    return tipWindow_.get();
}

bool ShowTipMessage::isTipVisible() const
{
    return tipWindow_ && tipWindow_->isVisible();
}

void ShowTipMessage::show(QWidget *content, const QPoint &globalPoint, QWidget *)
{
    TipBubbleWindow *w = getTipWindow();
    w->setContentView(content);
    w->setPoint(globalPoint, TipBubbleWindow::Below);
    w->show();
    w->raise();
    // Without activation there would be no WindowDeactivate event for the filter to close the
    // bubble on.
    w->activateWindow();
}

void ShowTipMessage::showTipWithStringPointInWindow(const QString &text, const QPoint &point, QWidget *window)
{
    TipBubbleWindow *w = getTipWindow();
    w->setBorderWidth(8);
    w->setCornerRadius(8);
    QLabel *field = tipTextField_;
    field->setText(text);
    // No word-wrap flag is passed, so the rectangle does not limit the text's width. A text
    // measured at 40 by 14 gives a label of 52 by 20.
    const QSize size = QFontMetrics(field->font()).boundingRect(QRect(0, 0, 1000, 20), Qt::AlignCenter, text).size();
    field->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(ThemeColor::textFieldColor().resolvedThemeColor().name()));
    field->resize(size.width() + 12, size.height() + 6);
    // With no window, the point is taken as already being in screen coordinates.
    const QPoint global = window ? window->mapToGlobal(point) : point;
    show(field, global, window);
}

void ShowTipMessage::showTipWithStringSendControl(const QString &text, QWidget *control)
{
    if (!control)
        return;
    // Called for its effect: the label does not exist until the bubble has been created.
    getTipWindow();
    QLabel *field = tipTextField_;
    field->setText(text);
    const QSize size = QFontMetrics(field->font()).boundingRect(QRect(0, 0, 50, 20), Qt::AlignCenter, text).size();
    field->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(ThemeColor::textFieldColor().resolvedThemeColor().name()));
    field->resize(size.width() + 12, size.height() + 6);
    // The middle of the control's top edge: the bubble opens below the point, over the control.
    const QPoint global = control->mapToGlobal(QPoint(control->width() / 2, 0));
    show(field, global, control->window());
}

void ShowTipMessage::showTipWithView(QWidget *view, QWidget *control)
{
    if (!view || !control)
        return;
    show(view, control->mapToGlobal(QPoint(control->width() / 2, 0)), control->window());
}

void ShowTipMessage::closeTipWindow()
{
    // A bubble already hidden is left alone, so the delegate is told only about closing a visible
    // one.
    if (!isTipVisible())
        return;
    tipWindow_->hide();
    if (delegate_)
        delegate_->tipClose(this);
}

bool ShowTipMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (tipWindow_ && watched == tipWindow_.get() && event->type() == QEvent::WindowDeactivate)
        closeTipWindow();
    // The base filter returns false, so the bubble still receives the event itself.
    return QObject::eventFilter(watched, event);
}
