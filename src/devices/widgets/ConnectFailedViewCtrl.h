#pragma once

#include <QPointer>
#include <QWidget>

class ConnectFailedDelegate;
class QStackedWidget;

// The pages of a failed connection: 0 generic (with the trouble-shooting list), 1 Android not
// authorised, 2 Android asleep, 3 iOS passcode, 4 iOS trust. The buttons ask the delegate (not owned)
// to connect again.
class ConnectFailedViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectFailedViewCtrl(QWidget *parent = nullptr);

    // A type outside 1 to 4 shows the generic page.
    void swithViewWithType(int type);
    int currentType() const;
    void clickReconnect();
    void clickSwitch();
    void setDelegate(ConnectFailedDelegate *delegate) { m_delegate = delegate; }
    ConnectFailedDelegate *delegate() const { return m_delegate; }

private:
    QStackedWidget *m_pages = nullptr;
    ConnectFailedDelegate *m_delegate = nullptr;
};
