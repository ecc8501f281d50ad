#pragma once

#include <QString>

// The questions and messages the conversion list and the converted list put to the user. The convert
// page answers them with its message boxes (modal, over the main window); tests answer them directly.
// Every method has a default that asks nobody: messages are dropped and questions get the answer of
// closing the box (0 or false), which never deletes, replaces or removes anything.
//
// Answers follow the message box: 1 for the default button, 2 for the other, 3 for a third, 0 when
// the box was closed.
class ConvertDialogs
{
public:
    virtual ~ConvertDialogs() = default;

    // The dialogs that ask nobody, for lists no page answers for.
    static ConvertDialogs &silent()
    {
        static ConvertDialogs dialogs;
        return dialogs;
    }

    // A message with one "OK" button (a sheet; the caller does not wait for it).
    virtual void showMessage(const QString &text) { (void)text; }
    // A warning with a title and one "OK" button.
    virtual void showWarning(const QString &text, const QString &title)
    {
        (void)text;
        (void)title;
    }
    // A question with a default and another button.
    virtual int question(const QString &text, const QString &defaultButton, const QString &otherButton)
    {
        (void)text;
        (void)defaultButton;
        (void)otherButton;
        return 0;
    }
    // A question with three buttons and a note under the text.
    virtual int question3(const QString &text, const QString &note, const QString &defaultButton,
                          const QString &otherButton, const QString &thirdButton)
    {
        (void)text;
        (void)note;
        (void)defaultButton;
        (void)otherButton;
        (void)thirdButton;
        return 0;
    }
    // The replace dialog: 0 Stop, 1 Don't Replace, 2 Replace with "Apply to all", 3 Replace,
    // 4 Don't Replace with "Apply to all". Without "Apply to all" only Stop and Replace are offered.
    virtual int replaceConfirm(const QString &message, bool offerApplyToAll)
    {
        (void)message;
        (void)offerApplyToAll;
        return 0;
    }
    // The question about a listed file that can no longer be found, by the button that answered it.
    enum class MissingFileChoice { Closed = 0, Locate = 1, Remove = 2, Cancel = 3 };
    // Asks, through question3, whether to locate the file or remove it from the list (or cancel).
    MissingFileChoice askAboutMissingFile(const QString &fileName);

    // The delete confirmations of the finished lists: true when the user confirmed.
    virtual bool confirmDeleteItems() { return false; }
    virtual bool confirmDeleteAllItems() { return false; }
    // The delete dialog of the download library: 0 Cancel, 1 remove the entries, 2 remove them and
    // move their files to the trash.
    virtual int deleteItemsChoice() { return 0; }
};
