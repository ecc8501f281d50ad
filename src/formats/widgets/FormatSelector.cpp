/*
 * Owns the picker's popup window and connects its view, the custom format manager and the outside
 * delegate. show builds the window on demand and dismiss fades it out, after which closeWindow
 * lets go of it; the chosen format ID stays in m_formatID between showings. Calls from the view
 * arrive as delegate methods that choose, edit or delete a format, and the manager reports back
 * through the add and change callbacks. m_canDidmiss is false while a settings sheet is open,
 * which keeps Escape and a loss of activation from closing the picker. A failed save can lead to
 * an asynchronous repair of the folder's permissions.
 */
#include "FormatSelector.h"

#include "AppPaths.h"
#include "EncSettingWindowCtl.h"
#include "FormatSelectViewCtrl.h"
#include "FormatSelectorDelegate.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGMessageBox.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "PrivilegedOwnershipRepair.h"
#include "ZQWarningBox.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace {

std::unique_ptr<FormatSelector> &sharedSlot()
{
    static std::unique_ptr<FormatSelector> selector;
    return selector;
}

EnCodecParamsManager::SheetFactory &defaultSheetFactory()
{
    // The settings sheet on screen; tests put a scripted one in its place.
    static EnCodecParamsManager::SheetFactory factory
        = []() -> std::unique_ptr<EncSettingSheet> { return std::make_unique<EncSettingWindowCtl>(); };
    return factory;
}

// The corner that keeps a window of that size on the screen of the parent (or the point): a narrow
// owner window would otherwise push the picker past the screen's left edge.
QPoint keptOnScreen(const QPoint &topLeft, const QSize &size, const QWidget *parentWindow)
{
    const QScreen *screen
        = parentWindow && parentWindow->screen() ? parentWindow->screen() : QGuiApplication::screenAt(topLeft);
    if (!screen)
        return topLeft;
    // right() is the last pixel inside the area, hence the + 1. On an area from 0 to 1919 a 540
    // wide window gets x = 1380 at most. The outer max wins if the window is larger than the area,
    // so its top left corner stays visible.
    const QRect area = screen->availableGeometry();
    const int x = std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

QRect frameOf(const QWidget *window)
{
    return window ? window->frameGeometry() : QRect();
}

} // namespace

// Creates the picker on first use and registers its release for the application's end. Code that
// must not create one uses existingSharedFormatSelector instead.
FormatSelector &FormatSelector::sharedFormatSelector()
{
    std::unique_ptr<FormatSelector> &slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<FormatSelector>();
        // Its window belongs to the application's windows: drop the picker while they still exist.
        runWhenTheApplicationEnds([] { sharedSlot().reset(); });
    }
    return *slot;
}

FormatSelector *FormatSelector::existingSharedFormatSelector()
{
    return sharedSlot().get();
}

void FormatSelector::installSharedFormatSelectorForTesting(std::unique_ptr<FormatSelector> selector)
{
    sharedSlot() = std::move(selector);
}

// For a delegate that is going away: the picker holds a plain pointer to it. A picker serving a
// different delegate is left alone, and none is created just to be cleared.
void FormatSelector::forgetDelegate(FormatSelectorDelegate *delegate)
{
    FormatSelector *selector = existingSharedFormatSelector();
    if (selector && selector->delegate() == delegate)
        selector->setDelegate(nullptr);
}

// Affects selectors constructed afterwards; an existing one keeps its factory and is changed with
// setSheetFactory.
void FormatSelector::setDefaultSheetFactory(EnCodecParamsManager::SheetFactory factory)
{
    defaultSheetFactory() = std::move(factory);
}

// A null catalogue means the shared one. The manager's initialiser reads m_catalogue, and members
// are initialised in declaration order, so m_catalogue has to stay declared first.
FormatSelector::FormatSelector(EncFormatMgr *catalogue, UserDefaults *defaults)
    : m_catalogue(catalogue ? catalogue : EncFormatMgr::sharedManager())
    , m_enCodecParamsManager(std::make_unique<EnCodecParamsManager>(m_catalogue, defaults))
{
    m_enCodecParamsManager->setDelegate(this);
    if (defaultSheetFactory())
        m_enCodecParamsManager->setSheetFactory(defaultSheetFactory());
    m_enCodecParamsManager->setWarningPresenter([](const QString &message) {
        // The box is placed by the frame of the active modal sheet; with no such sheet it gets an
        // empty rectangle.
        QWidget *sheet = QApplication::activeModalWidget();
        MGMessageBox::warning(message, Localizer::string(QStringLiteral("Message")), QString(),
                              Localizer::string(QStringLiteral("OK")), QImage(), frameOf(sheet));
    });
}

// The manager loses its delegate and the fade is stopped before anything is torn down, so neither
// can call back into this object. The window is deleted directly because no later event may find
// it with a view that points here.
FormatSelector::~FormatSelector()
{
    m_enCodecParamsManager->setDelegate(nullptr);
    if (m_fade)
        m_fade->stop();
    delete m_window.data();
}

void FormatSelector::setSheetFactory(EnCodecParamsManager::SheetFactory factory)
{
    m_enCodecParamsManager->setSheetFactory(std::move(factory));
}

// Gives the parent of the support folder, since absolutePath() drops the last component:
// /x/Brand/App becomes /x/Brand.
QString FormatSelector::brandFolder()
{
    return QFileInfo(AppPaths::brandSupportFolder()).absolutePath();
}

// Measured from the owner window's right edge. For a window at (100, 50) that is 1200 wide, the
// picker goes to (726, 206), or to (426, 206) with forRow.
QPoint FormatSelector::popupLocation(const QRect &windowFrame, bool forRow)
{
    return {windowFrame.x() + windowFrame.width() - (forRow ? 874 : 574), windowFrame.y() + 156};
}

// Works as a toggle. During the fade m_show is still true, so a call then ends in dismiss, which
// does nothing while a fade exists.
void FormatSelector::popupAtLocation(const QPoint &topLeft, QWidget *parentWindow)
{
    if (m_show)
        dismiss();
    else
        show(topLeft, parentWindow);
}

void FormatSelector::createWindow(QWidget *parentWindow)
{
    auto *window = new QWidget(parentWindow, Qt::Tool | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(Localizer::string(QStringLiteral("Format Selector")));
    window->setAccessibleName(window->windowTitle());
    auto *view = new FormatSelectViewCtrl(m_catalogue, window);
    view->setDelegate(this);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The window takes its size from its content.
    window->setFixedSize(view->size());
    window->installEventFilter(this);
    // Escape closes it, as a click outside does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_canDidmiss)
            dismiss();
    });
    // The window can also die with its parent. m_window is already null by the time destroyed is
    // emitted for the current window; if it is not null, a newer window has taken over and m_show
    // belongs to that one.
    connect(window, &QObject::destroyed, this, [this] {
        if (!m_window)
            m_show = false;
    });
    m_window = window;
    m_view = view;
}

// Reuses the window unless its parent differs, in which case the old one is dropped and a new one
// built. Stopping a running fade does not emit finished, so closeWindow is not called and the
// window can be kept; its opacity is reset because the fade may have left it partly transparent.
void FormatSelector::show(const QPoint &topLeft, QWidget *parentWindow)
{
    try {
        if (m_window && m_window->parentWidget() != parentWindow) {
            QWidget *old = m_window;
            m_window = nullptr;
            m_view = nullptr;
            old->deleteLater();
        }
        if (!m_window)
            createWindow(parentWindow);
        if (m_fade)
            m_fade->stop();
        m_window->setWindowOpacity(1.0);
        m_window->move(keptOnScreen(topLeft, m_window->size(), parentWindow));
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        m_view->setFormatItemID(m_formatID);
        m_show = true;
    } catch (const std::exception &e) {
        IM_Logger::error(
            QStringLiteral("Exception raised when show the format selector:%1").arg(QString::fromUtf8(e.what())));
    }
}

// Does not look at m_canDidmiss; callers that must respect it check it first. The delegate hears
// of the dismissal before the fade, and of the close only from closeWindow. A duration of 0 or
// less closes at once.
void FormatSelector::dismiss()
{
    if (!m_window || m_fade)
        return;
    if (m_delegate)
        m_delegate->formatSelectorWillDismiss();
    if (m_fadeMilliseconds <= 0) {
        closeWindow();
        return;
    }
    auto *fade = new QPropertyAnimation(m_window.data(), "windowOpacity", this);
    fade->setDuration(m_fadeMilliseconds);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::Linear);
    connect(fade, &QPropertyAnimation::finished, this, &FormatSelector::closeWindow);
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void FormatSelector::closeWindow()
{
    // Forget the window at once: it is deleted later, and a show in between builds a new one.
    QWidget *window = m_window.data();
    m_window = nullptr;
    m_view = nullptr;
    if (window)
        window->close();
    // Reset before the delegate is told, so a delegate that opens the picker again from this
    // callback gets a new window.
    m_show = false;
    if (m_delegate)
        m_delegate->formatSelectorDidClose();
}

FormatSelectViewCtrl *FormatSelector::viewController() const
{
    return m_view.data();
}

QRect FormatSelector::windowFrame() const
{
    return frameOf(m_window.data());
}

void FormatSelector::setFormatID(int formatID)
{
    m_formatID = formatID;
    if (m_view)
        m_view->setFormatItemID(formatID);
}

bool FormatSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.data() && event->type() == QEvent::WindowDeactivate) {
        // Look at the window that took over once activation has settled.
        QTimer::singleShot(0, this, &FormatSelector::windowDidResignKey);
    }
    return QObject::eventFilter(watched, event);
}

// No active window means that another application took over, and the picker closes then too.
void FormatSelector::windowDidResignKey()
{
    if (!m_canDidmiss || !m_show || !m_window)
        return;
    const QWidget *active = QApplication::activeWindow();
    // The picker itself again, or the codec warning it put over itself: stay.
    if (active && (active == m_window.data() || active == ZQWarningBox::sharedBox()))
        return;
    dismiss();
}

// The delegate learns of the choice first and of the dismissal afterwards.
void FormatSelector::selectedSubCategoryID(int formatID)
{
    m_formatID = formatID;
    if (m_delegate)
        m_delegate->formatSelectorDidSelectItem(formatID);
    dismiss();
}

void FormatSelector::editSubCategoryItemID(int formatID, bool isAudio, bool creating)
{
    try {
        m_enCodecParamsManager->editFormatForID(formatID, isAudio, creating);
    } catch (const std::exception &e) {
        // An exception can skip endAddCustomFormat; without this reset Escape and outside clicks
        // would stay blocked.
        m_canDidmiss = true;
        IM_Logger::error(QStringLiteral("Exception raised when modify params : %1").arg(QString::fromUtf8(e.what())));
    }
}

void FormatSelector::deleteCustomSubItemID(int formatID, int defaultSubItemID)
{
    EncFormatError error;
    if (!m_enCodecParamsManager->deleteCustomFormatForID(formatID, &error)) {
        // Nothing was removed: rows keep the format, and nobody is told it went away.
        IM_Logger::error(QStringLiteral("Could not delete custom format %1: %2 (%3)")
                             .arg(formatID)
                             .arg(error.message)
                             .arg(error.code));
        return;
    }
    // Only losing the current format changes the choice: with 7 current, deleting 7 with
    // replacement 3 makes 3 current, while deleting 9 leaves 7.
    if (formatID >= 0 && formatID == m_formatID)
        m_formatID = defaultSubItemID;
    NotificationCenter::defaultCenter().post(
        QStringLiteral("CustomFormatItemDidRemoveNotification"), this,
        {{QStringLiteral("RemovedFormatItemId"), formatID}, {QStringLiteral("DefaultFormatItemId"), defaultSubItemID}});
}

void FormatSelector::beginAddCustomFormat()
{
    m_canDidmiss = false;
}

// The edited parameters are taken as the new choice, and the picker closes even though
// m_canDidmiss may still be false.
void FormatSelector::changedCurrentParam(const FormatItemPtr &format)
{
    if (!format)
        return;
    m_formatID = format->iD();
    if (m_delegate)
        m_delegate->formatSelectorDidChangeParam(m_formatID, *m_enCodecParamsManager->currntEncodeParam());
    dismiss();
}

void FormatSelector::endAddCustomFormat()
{
    m_canDidmiss = true;
    // A picker that closes after the sheet (its parameters were taken) is not brought back.
    if (m_window && !m_fade) {
        m_window->raise();
        m_window->activateWindow();
    }
}

// Only the view moves to the new format; m_formatID changes once it is chosen or its parameters
// are taken.
void FormatSelector::addCustomFormatSuccessed(int newFormatID)
{
    if (m_view)
        m_view->setFormatItemID(newFormatID);
}

// The failure is logged in any case. The user is asked only if customFormatFailureMessage has a
// text for it, and the default button starts the repair.
void FormatSelector::addCustomFormatFailed(const EncFormatError &error)
{
    IM_Logger::error(QStringLiteral("add Custom Format Failed:%1,err code:%2").arg(error.message).arg(error.code));
    const QString message = EnCodecParamsManager::customFormatFailureMessage(error);
    if (message.isEmpty())
        return;
    const int answer = m_fixPrompt
        ? m_fixPrompt(message, windowFrame())
        : MGMessageBox::warning(message, Localizer::string(QStringLiteral("Message")), QString(),
                                Localizer::string(QStringLiteral("Fix")), QImage(), windowFrame());
    if (answer == MGMessageBox::DefaultButton)
        repairBrandFolder();
}

void FormatSelector::repairBrandFolder()
{
    repairBrandFolderAsUser(true);
}

// Tries the repair with the user's own rights first. If that fails because of another account's
// ownership and mayElevate is true, it asks, changes the owner and calls itself with false, so the
// question comes at most once per repair. Failure, refusal and success all end in repairEnded.
void FormatSelector::repairBrandFolderAsUser(bool mayElevate)
{
    // The results arrive later, possibly after the selector has been destroyed; the pointer is
    // then null and the callbacks do nothing.
    QPointer<FormatSelector> self(this);
    FolderPermissionRepair::repairAsync(
        brandFolder(),
        [self, mayElevate](const FolderPermissionRepair::Result &result) {
            if (!self)
                return;
            if (result.ok) {
                IM_Logger::info(QStringLiteral("Repaired the permissions of %1").arg(FormatSelector::brandFolder()));
                self->repairEnded(true, {});
                return;
            }
            const QString failure = Localizer::string(QStringLiteral("The folder \"%1\" could not be repaired: %2"))
                                        .arg(result.failedPath, result.reason);
            if (!mayElevate || !result.ownedByAnotherAccount()) {
                self->repairEnded(false, failure);
                return;
            }
            const QString folder = FormatSelector::brandFolder();
            const QString question
                = Localizer::string(QStringLiteral("The folder \"%1\" belongs to another account. Give it back to you? "
                                                   "You will be asked for an administrator's password."))
                      .arg(folder);
            const int answer = self->m_elevationPrompt
                ? self->m_elevationPrompt(question, self->windowFrame())
                : MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(
                    question, Localizer::string(QStringLiteral("Message")), Localizer::string(QStringLiteral("Repair")),
                    Localizer::string(QStringLiteral("Cancel")), QImage(), self->windowFrame());
            if (answer != MGMessageBox::DefaultButton) {
                self->repairEnded(false, failure);
                return;
            }
            PrivilegedOwnershipRepair::run(
                folder, self, [self, folder](PrivilegedOwnershipRepair::Outcome outcome, int status) {
                    if (!self)
                        return;
                    if (outcome == PrivilegedOwnershipRepair::Outcome::Granted)
                        self->repairBrandFolderAsUser(false); // the modes, now as the owner
                    else
                        self->repairEnded(false, PrivilegedOwnershipRepair::messageFor(outcome, status, folder));
                });
        },
        m_changeMode);
}

// The signal goes out last, for success and failure alike; only a failure is logged and shown
// here.
void FormatSelector::repairEnded(bool ok, const QString &message)
{
    if (!ok) {
        IM_Logger::error(message);
        if (m_notice)
            m_notice(message, windowFrame());
        else
            MGMessageBox::warning(message, Localizer::string(QStringLiteral("Message")), QString(),
                                  Localizer::string(QStringLiteral("OK")), QImage(), windowFrame());
    }
    Q_EMIT folderRepairFinished(ok);
}
