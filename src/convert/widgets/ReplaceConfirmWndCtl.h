#pragma once

#include "ObserverToken.h"
#include "ReplaceConfirm.h"

#include <QDialog>

class MGCheckButton;
class MGHoverButton;
class QLabel;

// The replace dialog: "An item named ... already exists" with Stop, Replace and Don't Replace, an
// "Apply to all" box and a tip about automatic renaming. It runs modally (exec) over the main window
// and answers with the codes of ReplaceConfirm::Result through QDialog::result(). Return presses
// Replace; Escape and the close box answer Stop, which converts nothing.
class ReplaceConfirmWndCtl : public QDialog
{
    Q_OBJECT
public:
    explicit ReplaceConfirmWndCtl(QWidget *parent = nullptr);

    // Sets the question; the window grows to fit a long one.
    void setMessage(const QString &message);
    void setApplyToAllState(bool ticked);
    // Hides or shows "Apply to all" together with Don't Replace (a question about a single item).
    void hideApplyToAllButton(bool hidden);
    // Runs the dialog modally, centred on the parent window (or the screen without one), and leaves
    // the answer in result().
    void showCustomDialog(QWidget *parentWindow);

    void clickYes();
    void clickNo();
    void clickCancel();

    void reject() override;

    QLabel *messageLabel() const { return m_message; }
    QLabel *renameTipLabel() const { return m_renameTip; }
    MGCheckButton *applyToAllButton() const { return m_applyToAll; }
    MGHoverButton *stopButton() const { return m_stop; }
    MGHoverButton *replaceButton() const { return m_replace; }
    MGHoverButton *dontReplaceButton() const { return m_dontReplace; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void answer(ReplaceConfirm::Button button);
    void applyTheme();
    void relayout();

    QLabel *m_message = nullptr;
    QLabel *m_renameTip = nullptr;
    MGCheckButton *m_applyToAll = nullptr;
    MGHoverButton *m_stop = nullptr;
    MGHoverButton *m_replace = nullptr;
    MGHoverButton *m_dontReplace = nullptr;
    bool m_applyToAllHidden = false;
    ObserverToken m_themeObserver;
};
