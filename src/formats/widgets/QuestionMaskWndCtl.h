#pragma once

#include "ObserverToken.h"

#include <QDialog>

class QLabel;

// The help window of the encoding-settings sheet: what "Smart Fit" and "Create Custom" mean. It has
// no buttons; its close box (or Escape) is the only way out, after which the sheet goes on.
class QuestionMaskWndCtl : public QDialog
{
    Q_OBJECT
public:
    explicit QuestionMaskWndCtl(QWidget *parent = nullptr);

    // Shows the window modal over parent (hanging from its top, centred) and returns at once; the
    // window's finished() signal tells when it closed. Without a parent it keeps its own place and is
    // modal to the application.
    void runModal(QWidget *parent);

    QLabel *questionSmartFit() const { return m_questionSmartFit; }
    QLabel *keySmartFit() const { return m_keySmartFit; }
    QLabel *questionCustom() const { return m_questionCustom; }
    QLabel *keyCustom() const { return m_keyCustom; }

private:
    void applyTheme();

    QLabel *m_questionSmartFit = nullptr;
    QLabel *m_keySmartFit = nullptr;
    QLabel *m_questionCustom = nullptr;
    QLabel *m_keyCustom = nullptr;
    ObserverToken m_themeObserver;
};
