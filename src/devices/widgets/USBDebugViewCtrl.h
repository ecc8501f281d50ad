#pragma once

#include <QWidget>

class MGHoverButton;
class QStackedWidget;

// How to turn on USB debugging on an Android phone: one tab of steps per Android version.
class USBDebugViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit USBDebugViewCtrl(QWidget *parent = nullptr);

    // With a version button: that tab (tag - 1) and only that button on; null: the first tab.
    void changeTabview(MGHoverButton *button);
    int currentTab() const;
    // The step texts by tag; empty for an unknown tag.
    static QString localizedString(int tag);

private:
    QList<MGHoverButton *> m_versionButtons;
    QStackedWidget *m_tabs = nullptr;
};
