#pragma once

#include <QPointer>
#include <QWidget>

// A window that hosts one controller's view as its content and takes that view's size.
class NSWindowEx : public QWidget
{
    Q_OBJECT
public:
    explicit NSWindowEx(QWidget *parent = nullptr);

    // The window takes ownership of the view (the previous one is deleted) and fits itself to it.
    void setViewController(QWidget *view);
    QWidget *viewController() const { return view_; }
    // The window's size becomes the view's and the view becomes its content.
    void adjustFrameToFitContentView(QWidget *view);
    bool canBecomeKeyWindow() const { return true; }

private:
    QPointer<QWidget> view_;
};
