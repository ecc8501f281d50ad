/*
 * Shows, places and reports the buttons of an action strip. A layout value decides which buttons
 * are visible; the placing step then asks DownloadedItemRowLook for their frames and cuts the
 * strip's mask from them. Presses go the other way, as a number handed to the delegate when one is
 * set. The pause button has state of its own: a flag that picks its picture, name and code, and a
 * timer that drops a press repeated too soon. A theme change skins the buttons again and keeps the
 * flag's value.
 */
#include "DownloadedActionViewCtrl.h"

#include "DownloadedActionDelegate.h"
#include "Localizer.h"
#include "NotificationCenter.h"
#include "SkinButton.h"

#include <QRegion>

namespace {

// A press of the pause button this soon after the last one is taken as the same press.
constexpr qint64 kRepeatedClickMs = 400;

// Hover and disabled share the normal picture, so a button skinned here changes its picture only
// while it is held down.
void skin(SkinButton *button, const QString &normal, const QString &down)
{
    button->setNormalSliceName(normal);
    button->setHoverSliceName(normal);
    button->setDownSliceName(down);
    button->setDisableSliceName(normal);
}

} // namespace

DownloadedActionViewCtrl::DownloadedActionViewCtrl(QWidget *parent)
    : QWidget(parent)
    , deleteButton_(SkinButton::iconButton(this, Localizer::string(QStringLiteral("Delete"))))
    , converterButton_(new SkinButton(this))
    , transferButton_(new SkinButton(this))
    , pauseButton_(SkinButton::iconButton(this, Localizer::string(QStringLiteral("Pause"))))
    , stopButton_(SkinButton::iconButton(this, Localizer::string(QStringLiteral("Cancel"))))
{
    setObjectName(QStringLiteral("DownloadedActionViewCtrl"));
    resize(270, 81);
    // A name of the product's own, shown as it is in every language.
    converterButton_->setTitle(QStringLiteral("Converter"));
    converterButton_->setAccessibleName(converterButton_->text());
    const QString transfer = Localizer::string(QStringLiteral("Add to Transfer List"));
    transferButton_->setTitle(transfer);
    transferButton_->setToolTip(transfer);
    transferButton_->setAccessibleName(transfer);
    // Without a focus policy a press on these buttons does not take the keyboard from the widget
    // that has it.
    for (SkinButton *b : {converterButton_, transferButton_})
        b->setFocusPolicy(Qt::NoFocus);

    connect(deleteButton_, &QAbstractButton::clicked, this, [this] { send(1); });
    connect(converterButton_, &QAbstractButton::clicked, this, [this] { send(2); });
    connect(transferButton_, &QAbstractButton::clicked, this, [this] { send(3); });
    connect(stopButton_, &QAbstractButton::clicked, this, [this] { send(6); });
    connect(pauseButton_, &QAbstractButton::clicked, this, [this] { clickPause(); });

    // The calls below need all five buttons: theme() skins them by the resumes_ flag, and the
    // layout call ends in place(), which moves them and sets the mask.
    setPauseAction();
    theme();
    displayWithDownloaed();
    themeObserver_ = NotificationCenter::defaultCenter().addObserver(QStringLiteral("kAppThemeDidChange"), nullptr,
                                                                     [this](const Notification &) { theme(); });
}

DownloadedActionViewCtrl::~DownloadedActionViewCtrl()
{
    delegate_ = nullptr;
}

void DownloadedActionViewCtrl::send(int type)
{
    if (delegate_)
        delegate_->downloadedActionChangedWithType(*this, type);
}

void DownloadedActionViewCtrl::clickPause()
{
    // The timer is invalid until the first press, so that one passes. A dropped press does not
    // restart it: with presses at 0, 300 and 500 ms the second is ignored and the third counts, as
    // it is measured from the first.
    if (lastPause_.isValid() && lastPause_.elapsed() < kRepeatedClickMs)
        return;
    lastPause_.start();
    if (resumes_) {
        // The code goes out before the button changes: a press while it offers Resume sends 4,
        // then turns it back to Pause.
        send(4);
        setPauseAction();
    } else {
        send(5);
        setStartAction();
    }
}

void DownloadedActionViewCtrl::setPauseAction()
{
    resumes_ = false;
    skin(pauseButton_, QStringLiteral("mainform-761"), QStringLiteral("mainform-763"));
    const QString name = Localizer::string(QStringLiteral("Pause"));
    pauseButton_->setToolTip(name);
    pauseButton_->setAccessibleName(name);
}

void DownloadedActionViewCtrl::setStartAction()
{
    resumes_ = true;
    skin(pauseButton_, QStringLiteral("mainform-769"), QStringLiteral("mainform-771"));
    const QString name = Localizer::string(QStringLiteral("Resume"));
    pauseButton_->setToolTip(name);
    pauseButton_->setAccessibleName(name);
}

void DownloadedActionViewCtrl::theme()
{
    converterButton_->setButtonDisplayType(2);
    transferButton_->setButtonDisplayType(2);
    skin(stopButton_, QStringLiteral("mainform-745"), QStringLiteral("mainform-747"));
    skin(deleteButton_, QStringLiteral("Slice-picture-27_"), QStringLiteral("Slice-picture-29_"));
    // The setter for the current state runs again because it also sets the pictures; a strip that
    // offers Resume still does so after a theme change.
    if (resumes_)
        setStartAction();
    else
        setPauseAction();
    update();
}

void DownloadedActionViewCtrl::displayWith(DownloadedItemRowLook::ActionLayout layout)
{
    using Layout = DownloadedItemRowLook::ActionLayout;
    // Stored first, since place() reads it. The visible set must match the frames that
    // actionButtonFrames gives for the same layout: a button shown without a frame would keep its
    // old place and fall outside the mask. OnlyDelete and Converter both leave just Delete
    // visible, while Convertering shows transfer, pause and stop.
    layout_ = layout;
    deleteButton_->setVisible(layout != Layout::Convertering);
    converterButton_->setVisible(layout == Layout::Downloaded);
    transferButton_->setVisible(layout == Layout::ConverterFinish || layout == Layout::Convertering);
    // A running task can be paused or stopped from the strip.
    pauseButton_->setVisible(layout == Layout::Convertering);
    stopButton_->setVisible(layout == Layout::Convertering);
    place();
}

void DownloadedActionViewCtrl::displayWithDownloaed()
{
    displayWith(DownloadedItemRowLook::ActionLayout::Downloaded);
}

void DownloadedActionViewCtrl::displayWithOnlyDelete()
{
    displayWith(DownloadedItemRowLook::ActionLayout::OnlyDelete);
}

void DownloadedActionViewCtrl::displayWithConverter()
{
    displayWith(DownloadedItemRowLook::ActionLayout::Converter);
}

void DownloadedActionViewCtrl::displayWithConverterFinish()
{
    displayWith(DownloadedItemRowLook::ActionLayout::ConverterFinish);
}

void DownloadedActionViewCtrl::displayWithConvertering()
{
    displayWith(DownloadedItemRowLook::ActionLayout::Convertering);
}

void DownloadedActionViewCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The frames depend on the strip's width and height, so the buttons and the mask must follow
    // each new size.
    place();
}

// The shown buttons from the right edge leftwards, centred on the strip's height (the rows keep their
// texts clear of them by the same rule).
void DownloadedActionViewCtrl::place()
{
    using Button = DownloadedItemRowLook::ActionButton;
    QRegion buttons;
    for (const auto &[button, frame] : DownloadedItemRowLook::actionButtonFrames(layout_, width(), height())) {
        SkinButton *shown = button == Button::Delete ? deleteButton_
            : button == Button::Stop                 ? stopButton_
            : button == Button::Pause                ? pauseButton_
            : button == Button::Transfer             ? transferButton_
                                                     : converterButton_;
        shown->setGeometry(frame.toRect());
        // The mask takes the same rounded rectangle as the button, so no edge of the button is cut
        // off.
        buttons += frame.toRect();
    }
    // The strip lies over the right part of its row, where the row has controls of its own beside the
    // strip's buttons (a failed transfer's Retry): it takes the mouse only on its buttons, and a press
    // anywhere else reaches what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, buttons.isEmpty());
    if (buttons.isEmpty())
        clearMask();
    else
        setMask(buttons);
}
