#pragma once

#include "ConvertDialogs.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

// The pages' answers to their lists' questions: the themed message box, modal over the page's
// window (a sheet on it for plain messages), and the delete dialog of the finished lists.
class MessageBoxDialogs : public ConvertDialogs
{
public:
    // window: the window the boxes cover; without one (or once it is gone) the application's main
    // window.
    explicit MessageBoxDialogs(QWidget *window = nullptr);
    ~MessageBoxDialogs() override;

    void showMessage(const QString &text) override;
    void showWarning(const QString &text, const QString &title) override;
    int question(const QString &text, const QString &defaultButton, const QString &otherButton) override;
    int question3(const QString &text, const QString &note, const QString &defaultButton, const QString &otherButton,
                  const QString &thirdButton) override;
    int deleteItemsChoice() override;

protected:
    QWidget *hostWindow() const;
    QRect hostRect() const;

private:
    QPointer<QWidget> m_window;
};
