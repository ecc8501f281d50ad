#pragma once

#include <QDialog>

#include <functional>

class MGHoverButton;
class MGProgressIndicator;
class QLabel;

// The sheet that covers a window while a camcorder's clips are probed: "Load Camcorder Files..."
// with a busy indicator and, unless hidden, a Cancel button. The owner opens it with runModalWindow
// and ends it with endSheet when the load is over; Cancel (or Escape) ends it at the user's request,
// upon which the owner stops the load. The completion runs once, with how the sheet ended. A sheet
// that ended is not shown again.
class CameraWindowController : public QDialog
{
    Q_OBJECT
public:
    enum class End { Cancelled, Finished };
    using Completion = std::function<void(End)>;

    // The height of the sheet without its Cancel button.
    static constexpr int kHeightWithoutCancel = 120;

    // parent: the window the sheet covers.
    explicit CameraWindowController(QWidget *parent = nullptr);
    ~CameraWindowController() override;

    // No Cancel button (the load cannot be stopped from here); call before runModalWindow.
    void setHiddenCancel();
    bool isHiddenCancel() const { return m_hiddenCancel; }
    // Opens the sheet (window-modal) and starts the indicator.
    void runModalWindow(Completion completion);
    // The Cancel button.
    void cancelLoadCamraVideo();
    // The owner's end of the sheet once the load is over.
    void endSheet();

    void reject() override;

    QLabel *messageLabel() const { return m_message; }
    MGProgressIndicator *progressIndicator() const { return m_progress; }
    MGHoverButton *cancelButton() const { return m_cancel; }

private:
    void finish(End how);

    QLabel *m_message = nullptr;
    MGProgressIndicator *m_progress = nullptr;
    MGHoverButton *m_cancel = nullptr;
    bool m_hiddenCancel = false;
    bool m_ended = false;
    Completion m_completion;
};
