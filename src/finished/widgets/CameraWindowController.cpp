/*
 * Runs a busy sheet that ends once, by the user or by its owner. The Cancel button, Escape and
 * endSheet() all lead to finish(), where m_ended lets the first one through and turns the rest
 * away. The completion given to runModalWindow() is kept until then and told which way the sheet
 * ended.
 */
#include "CameraWindowController.h"

#include "DialogLook.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGProgressIndicator.h"
#include "ThemeColor.h"

#include <QLabel>

#include <utility>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 160;

} // namespace

CameraWindowController::CameraWindowController(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(Localizer::string(QStringLiteral("Load Camcorder Files...")));
    m_message = new QLabel(Localizer::string(QStringLiteral("Load Camcorder Files...")), this);
    m_message->setStyleSheet(DialogLook::textColorCss(ThemeColor::commonTextColor()));
    m_progress = new MGProgressIndicator(this);
    m_progress->setIndeterminate(true);
    m_progress->setAccessibleName(Localizer::string(QStringLiteral("Load Camcorder Files...")));
    m_cancel = new MGHoverButton(this);
    m_cancel->setTitle(Localizer::string(QStringLiteral("Cancel")));
    m_cancel->setButtonDisplayType(3);
    connect(m_cancel, &QAbstractButton::clicked, this, &CameraWindowController::cancelLoadCamraVideo);

    DialogLook::setBackground(*this, ThemeColor::windowBackgroundColor());

    setFixedSize(kWidth, kHeight);
    m_message->setGeometry(20, 20, kWidth - 40, 22);
    m_progress->setGeometry(20, 56, kWidth - 40, 16);
    m_cancel->setGeometry(kWidth - 20 - 90, kHeight - 20 - 32, 90, 32);
}

CameraWindowController::~CameraWindowController()
{
    // Covers a sheet destroyed while still open; the indicator is a child widget and is deleted
    // after this body.
    m_progress->stopAnimation();
}

void CameraWindowController::setHiddenCancel()
{
    m_hiddenCancel = true;
    m_cancel->hide();
    // Without the button's row the sheet is only as high as the message and the indicator need.
    setFixedSize(width(), kHeightWithoutCancel);
}

void CameraWindowController::runModalWindow(Completion completion)
{
    // A sheet that has already ended drops the new completion without calling it.
    if (m_ended)
        return;
    m_completion = std::move(completion);
    if (QWidget *host = parentWidget()) {
        const QRect frame = host->window()->frameGeometry();
        // Centred across the host window, 28 points below the top of its frame.
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + 28);
    }
    m_progress->startAnimation();
    open();
}

void CameraWindowController::finish(End how)
{
    if (m_ended)
        return;
    // Set before the dialog closes, because done() emits signals and a slot that ends the sheet
    // again must find it ended.
    m_ended = true;
    m_progress->stopAnimation();
    hide();
    done(how == End::Cancelled ? Rejected : Accepted);
    // The member is emptied before the call, so the completion cannot run twice, and finish()
    // touches no member after it.
    if (auto completion = std::exchange(m_completion, {}))
        completion(how);
}

void CameraWindowController::cancelLoadCamraVideo()
{
    finish(End::Cancelled);
}

void CameraWindowController::endSheet()
{
    finish(End::Finished);
}

void CameraWindowController::reject()
{
    // Escape cancels only where there is a Cancel button; otherwise the owner ends the sheet.
    if (!m_hiddenCancel)
        cancelLoadCamraVideo();
}
