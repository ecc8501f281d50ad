#pragma once

#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QWidget;
class ShowTipMessage;
class TipBubbleWindow;

class ShowTipMessageDelegate
{
public:
    virtual ~ShowTipMessageDelegate() = default;
    // The bubble was closed.
    virtual void tipClose(ShowTipMessage *) { }
};

// The transient tip bubble shared by the whole application: a rounded bubble with an arrow pointing at
// a point of a window, showing a short text (or any view). A new tip replaces the shown one; the bubble
// closes on closeTipWindow() and when it stops being the active window.
class ShowTipMessage : public QObject
{
    Q_OBJECT
public:
    // Safe from any thread; the bubble itself is main-thread only.
    static ShowTipMessage &share();
    ~ShowTipMessage() override;

    // The text at a point given in the window's coordinates.
    void showTipWithStringPointInWindow(const QString &text, const QPoint &point, QWidget *window);
    // The text pointing at the middle of the control's top edge.
    void showTipWithStringSendControl(const QString &text, QWidget *control);
    // Any view, unchanged, pointing at the control.
    void showTipWithView(QWidget *view, QWidget *control);
    // Hides the bubble when it is shown, then tells the delegate.
    void closeTipWindow();

    void setDelegate(ShowTipMessageDelegate *delegate) { delegate_ = delegate; }
    ShowTipMessageDelegate *delegate() const { return delegate_; }

    // The bubble window (created on first use) and whether it is shown.
    QWidget *tipWindow();
    bool isTipVisible() const;
    QLabel *tipTextField() const { return tipTextField_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShowTipMessage();
    TipBubbleWindow *getTipWindow();
    void show(QWidget *content, const QPoint &globalPoint, QWidget *parentWindow);

    std::unique_ptr<TipBubbleWindow> tipWindow_;
    QPointer<QLabel> tipTextField_;
    ShowTipMessageDelegate *delegate_ = nullptr;
};
