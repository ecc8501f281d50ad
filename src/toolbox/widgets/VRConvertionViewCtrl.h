#pragma once

#include "VRConvertionModel.h"

#include <QList>
#include <QWidget>

#include <functional>

class MGHoverButton;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QProgressBar;

// The VR converter's content: the source's video mode, the target headset, the input and output
// files, Convert / Cancel, a status line and a progress bar. While a task runs the settings are
// covered by a translucent mask and stop answering the mouse.
class VRConvertionViewCtrl : public QWidget
{
    Q_OBJECT
public:
    // What the view asks of the person; tests answer instead.
    struct Prompts
    {
        std::function<QString(QWidget *parent)> chooseInput; // empty: cancelled
        std::function<QString(QWidget *parent, const QString &proposed)> chooseOutput;
        // Default button (the first) → true.
        std::function<bool(QWidget *parent, const QString &question, const QString &defaultButton,
                           const QString &otherButton)>
            ask;
        std::function<void(QWidget *parent, const QString &message, const QString &note)> warn;
    };

    explicit VRConvertionViewCtrl(QWidget *parent = nullptr);
    ~VRConvertionViewCtrl() override;

    void setPrompts(Prompts prompts);
    VRConvertionModel &model() { return m_model; }

    void setMode(int mode);
    void setFormat(int format);
    int mode() const { return m_mode; }
    int format() const { return m_format; }

    void clickLoad();
    // The input as the open panel would give it.
    void loadInput(const QString &path);
    void clickSave();
    void clickConvert();
    void setOutputPath(const QString &path);

    QLineEdit *inputField() const { return m_input; }
    QLineEdit *outputField() const { return m_output; }
    QLabel *tipLabel() const { return m_tip; }
    MGHoverButton *convertButton() const { return m_convert; }
    QProgressBar *progressBar() const { return m_progress; }
    bool isMasked() const;

private:
    void onStatus(int statu);
    void onProgress(int percent);
    void setConvertTitle(const QString &title);
    // A path typed or pasted into the input field counts as a picked one (see takeTypedInput).
    void onInputEdited(const QString &text);
    void takeTypedInput();

    VRConvertionModel m_model;
    Prompts m_prompts;
    int m_mode = 1;
    int m_format = 0;
    QList<QAbstractButton *> m_modeButtons;
    QList<QAbstractButton *> m_formatButtons;
    QWidget *m_settings = nullptr;
    QWidget *m_mask = nullptr;
    QLineEdit *m_input = nullptr;
    QLineEdit *m_output = nullptr;
    QLabel *m_tip = nullptr;
    QProgressBar *m_progress = nullptr;
    MGHoverButton *m_convert = nullptr;
    QString m_proposedOutput; // the output name last proposed for an input, while the person keeps it
};
