/*
 * Turns the lists' questions into message boxes. Each call looks up its host window afresh, then
 * passes on the window, its frame or both, and returns the box's answer unchanged.
 */
#include "MessageBoxDialogs.h"

#include "DeleteModalWindowCtr.h"
#include "Localizer.h"
#include "MGMessageBox.h"
#include "WidgetHelpers.h"

#include <QImage>

MessageBoxDialogs::MessageBoxDialogs(QWidget *window)
    : m_window(window)
{
}

MessageBoxDialogs::~MessageBoxDialogs() = default;

// The QPointer turns null when the window is destroyed, which leads to the main window. window()
// climbs to the top level, so a widget inside a page will do; the result is null if there is
// neither.
QWidget *MessageBoxDialogs::hostWindow() const
{
    QWidget *w = m_window ? m_window.data() : WidgetHelpers::applicationMainWindow();
    return w ? w->window() : nullptr;
}

// The frame includes the title bar and is in screen coordinates. Without a host it is an empty
// rectangle.
QRect MessageBoxDialogs::hostRect() const
{
    const QWidget *w = hostWindow();
    return w ? w->frameGeometry() : QRect();
}

void MessageBoxDialogs::showMessage(const QString &text)
{
    // The sheet is attached to the window itself, where the other boxes get a rectangle.
    MGMessageBox::beginSheetMessageDefaultButtonImageFrameSizeParentWindow(
        text, Localizer::string(QStringLiteral("OK")), QImage(), QSize(), hostWindow());
}

void MessageBoxDialogs::showWarning(const QString &text, const QString &title)
{
    MGMessageBox::warning(text, title, QString(), Localizer::string(QStringLiteral("OK")), QImage(), hostRect());
}

int MessageBoxDialogs::question(const QString &text, const QString &defaultButton, const QString &otherButton)
{
    return MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(text, QString(), defaultButton,
                                                                              otherButton, QImage(), hostRect());
}

int MessageBoxDialogs::question3(const QString &text, const QString &note, const QString &defaultButton,
                                 const QString &otherButton, const QString &thirdButton)
{
    return MGMessageBox::questionTitleNoteDefaultButtonOtherButtonThreeButtonImageParentRect(
        text, QString(), note, defaultButton, otherButton, thirdButton, QImage(), hostRect());
}

int MessageBoxDialogs::deleteItemsChoice()
{
    DeleteModalWindowCtr dialog(hostWindow());
    return dialog.showDeleteItemsTip(hostRect());
}
