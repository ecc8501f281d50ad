/*
 * Places, recolours, animates and decorates widgets through free functions that mostly keep no
 * state of their own. The exception is the registered main window, which showOverMainWindow()
 * reads through applicationMainWindow() to choose where a new window opens. Objects that outlive a
 * call, such as animations, the title strip's event filter and the folder dialog, are owned by a
 * widget or delete themselves when done. Functions taking a widget pointer to work on return
 * without effect when it is null.
 */
#include "WidgetHelpers.h"

#include "AdaptFrame.h"
#include "Localizer.h"
#include "ThemeServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSequentialAnimationGroup>

namespace WidgetHelpers {

void frameToFitWithAlign(QWidget *view, int align, qreal padding, bool noLess)
{
    if (!view)
        return;
    view->setGeometry(
        AdaptFrame::frameToFitWithAlign(view->geometry(), view->sizeHint(), align, padding, noLess).toRect());
}

void moveHorizontally(QWidget *view, int delta)
{
    if (view)
        view->move(view->x() + delta, view->y());
}

void moveToX(QWidget *view, int x)
{
    if (view)
        view->move(x, view->y());
}

void setMaxX(QWidget *view, int x)
{
    if (view)
        view->move(x - view->width(), view->y());
}

void setBtnTitleColorWithSize(QAbstractButton *button, const QColor &color, int pixelSize)
{
    if (!button)
        return;
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    button->setFont(f);
    // Push buttons draw their text with ButtonText, check boxes and radio buttons with WindowText;
    // setting both covers either kind.
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::WindowText, color);
    button->setPalette(pal);
}

QAction *addItemWithTitle(QMenu *menu, const QString &title, int tag)
{
    if (!menu)
        return nullptr;
    QAction *a = menu->addAction(title);
    a->setData(tag);
    return a;
}

void localizeMenu(QMenu *menu, bool needLocalizeSubMenu)
{
    if (!menu)
        return;
    if (!menu->title().isEmpty())
        menu->setTitle(ThemeServices::localized(menu->title()));
    // Items without text, such as plain separators, are skipped; the recursion carries the same
    // choice down through nested submenus.
    for (QAction *a : menu->actions()) {
        if (!a->text().isEmpty())
            a->setText(ThemeServices::localized(a->text()));
        if (needLocalizeSubMenu && a->menu())
            localizeMenu(a->menu(), true);
    }
}

void setMenuBackgroundColorAndTextAlignment(QMenu *menu, const QColor &color, Qt::Alignment alignment)
{
    if (!menu)
        return;
    // Right is tested before centre, and an alignment with neither flag falls back to left. The
    // sheet set below replaces the one the menu had.
    const char *align = alignment & Qt::AlignRight ? "right" : alignment & Qt::AlignHCenter ? "center" : "left";
    menu->setStyleSheet(QStringLiteral("QMenu::item { color: %1; text-align: %2; }")
                            .arg(color.name(QColor::HexArgb), QLatin1String(align)));
}

QRect centerRectFromWindow(const QWidget *window, const QWidget *host)
{
    if (!window || !host)
        return {};
    // The host counts with its frame and the window without its own. For a top-level host the
    // result is in screen coordinates, as move() needs for a top-level window.
    return AdaptFrame::centerRect(window->size(), host->frameGeometry()).toRect();
}

void centerWindow(QWidget *window, const QWidget *host)
{
    if (!window || !host)
        return;
    window->move(centerRectFromWindow(window, host).topLeft());
    window->update();
}

void moveWindowToCenter(QWidget *window, const QRect &rect)
{
    if (!window)
        return;
    QRect host = rect;
    if (host.isEmpty()) {
        // Without a rectangle the window's own screen is used, then the primary one; the fixed
        // size only serves when there is no screen at all.
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        host = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    }
    window->move(AdaptFrame::centerRect(window->frameGeometry().size(), host).topLeft().toPoint());
}

void showOverMainWindow(QWidget *window)
{
    if (!window)
        return;
    if (!window->isVisible()) {
        // The size the first show would give it, so that the centring holds.
        if (!window->testAttribute(Qt::WA_Resized))
            window->adjustSize();
        const QWidget *main = applicationMainWindow();
        // An empty rectangle makes moveWindowToCenter() use the screen. That is the choice when
        // the main window is missing or hidden, or is the very window being shown.
        moveWindowToCenter(window, main && main != window && main->isVisible() ? main->frameGeometry() : QRect());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void fadeWindow(QWidget *show, QWidget *hide)
{
    if (show) {
        // The opacity drops to 0 before show(), so the window does not flash up at full strength.
        // With no start value set, the animation runs from the current opacity.
        show->setWindowOpacity(0);
        show->show();
        auto *in = new QPropertyAnimation(show, "windowOpacity", show);
        in->setDuration(500);
        in->setEndValue(1.0);
        in->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (hide) {
        auto *out = new QPropertyAnimation(hide, "windowOpacity", hide);
        out->setDuration(500);
        out->setEndValue(0.0);
        // Once hidden, the window gets its full opacity back; otherwise a later plain show() would
        // bring up an invisible window.
        QObject::connect(out, &QPropertyAnimation::finished, hide, [w = QPointer<QWidget>(hide)] {
            if (w) {
                w->hide();
                w->setWindowOpacity(1.0);
            }
        });
        out->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void shakeWindow(QWidget *window)
{
    if (!window)
        return;
    const QPoint origin = window->pos();
    // A window 400 wide swings 8 pixels to each side; a very narrow one still moves by 1.
    const int d = std::max(1, window->width() * 2 / 100);
    auto *group = new QSequentialAnimationGroup(window);
    // Six rounds of left, right and back make 18 moves of 16 ms (50 / 3 in integers), about 0.3 s.
    // The targets are absolute and each round ends at the origin, so no drift builds up.
    for (int i = 0; i < 6; ++i)
        for (QPoint p : {origin - QPoint(d, 0), origin + QPoint(d, 0), origin}) {
            auto *a = new QPropertyAnimation(window, "pos");
            a->setDuration(50 / 3);
            a->setEndValue(p);
            group->addAnimation(a);
        }
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void standardWinBtnHidden(QWidget *window, int kind, bool hidden)
{
    if (!window)
        return;
    const Qt::WindowType hint = kind == 0 ? Qt::WindowCloseButtonHint
        : kind == 1                       ? Qt::WindowMinimizeButtonHint
                                          : Qt::WindowMaximizeButtonHint;
    // Changing window flags hides a window, so its visibility is noted first and restored at the
    // end. CustomizeWindowHint turns off the default title bar controls, which lets a single
    // button be switched.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::CustomizeWindowHint, true);
    window->setWindowFlag(hint, !hidden);
    if (visible)
        window->show();
}

namespace {

// Keeps a title strip across the top of its window as the window resizes.
class TitleStripKeeper : public QObject
{
public:
    // The keeper is a child of the view, so it goes away with it, and Qt then drops the event
    // filter from the window.
    TitleStripKeeper(QWidget *window, QWidget *view, int height)
        : QObject(view)
        , view_(view)
        , height_(height)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && view_)
            view_->setGeometry(0, 0, static_cast<QWidget *>(watched)->width(), height_);
        // False passes the event on, so the window still handles its own resize.
        return false;
    }

private:
    QPointer<QWidget> view_;
    int height_;
};

} // namespace

void addViewToTitleBarEX(QWidget *window, QWidget *view, int, int height)
{
    if (!window || !view)
        return;
    view->setParent(window);
    view->setGeometry(0, 0, window->width(), height);
    view->lower();
    // setParent() hides a widget, so the view has to be shown again.
    view->show();
    new TitleStripKeeper(window, view, height);
}

void fillBackground(QWidget &view, const QColor &color)
{
    QPalette pal = view.palette();
    pal.setColor(QPalette::Window, color);
    view.setPalette(pal);
    // A child widget does not paint its Window colour by itself; without this flag the new palette
    // would not show as a background.
    view.setAutoFillBackground(true);
    view.update();
}

void moveToViewCenter(QWidget *view, const QWidget *other)
{
    if (!view || !other)
        return;
    // The halves are cut towards zero: a view 101 wide in one 200 wide goes to x = 49. A view
    // larger than the other gets a negative position.
    view->move(int((other->width() - view->width()) * 0.5), int((other->height() - view->height()) * 0.5));
}

void removeAllSubViews(QWidget *view)
{
    if (!view)
        return;
    const auto children = view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Deletion waits for the event loop, so the children still exist when this returns. Deeper
    // descendants go with their parents.
    for (QWidget *child : children)
        child->deleteLater();
}

namespace {
QPointer<QWidget> &mainWindow()
{
    // A guarded pointer: when the registered window is destroyed it reads as null, and
    // applicationMainWindow() falls back to the active window.
    static QPointer<QWidget> window;
    return window;
}
} // namespace

QWidget *applicationMainWindow()
{
    return mainWindow() ? mainWindow().data() : QApplication::activeWindow();
}

void setApplicationMainWindow(QWidget *window)
{
    mainWindow() = window;
}

void runFolderPanel(QWidget *window, std::function<void(const QString &)> done)
{
    auto *dialog = new QFileDialog(window, Localizer::string(QStringLiteral("Choose")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowModality(Qt::WindowModal);
    // finished comes for accepting and for cancelling alike, so done is called in both cases and
    // must be callable. open() returns at once, and the answer arrives later from the event loop.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        done(result == QDialog::Accepted && chosen.size() == 1 ? chosen.first() : QString());
    });
    dialog->open();
}

} // namespace WidgetHelpers
