#pragma once

#include <QDialog>

class MGCheckButton;
class MGHoverButton;
class QLabel;

// The download queue's confirmation with "Don't ask me again". Types: 0 and 1 delete the chosen
// tasks, 2 delete all tasks, 5 quit while tasks run. Answers 0 for the confirming button, 1 for Cancel;
// the box, when ticked on a confirmation, stops that question (its user default becomes NO).
class QuitCheckDialogboxController : public QDialog
{
    Q_OBJECT
public:
    explicit QuitCheckDialogboxController(QWidget *parent = nullptr);

    int runModalForType(int type);
    // Sets the dialog up for the type without running it.
    void prepareForType(int type);
    int windowType() const { return m_windowType; }
    QString questionText() const;
    MGHoverButton *okButton() const { return m_okBtn; }
    MGHoverButton *cancelButton() const { return m_cancelBtn; }
    MGCheckButton *checkBox() const { return m_checkbox; }

    void clickQuit();
    void clickCancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_text = nullptr;
    MGCheckButton *m_checkbox = nullptr;
    MGHoverButton *m_okBtn = nullptr;
    MGHoverButton *m_cancelBtn = nullptr;
    int m_returncode = 1;
    int m_windowType = 0;
    bool m_returnConfirms = false;
};
