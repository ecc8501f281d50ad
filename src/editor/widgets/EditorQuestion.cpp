/*
 * Asks a two-button question through an installed asker or, without one, through the message box,
 * and returns 1 for the default button and 2 for the other.
 */
#include "EditorQuestion.h"

#include "MGMessageBox.h"

#include <QWidget>

namespace {
EditorQuestion::Asker &installedAsker()
{
    static EditorQuestion::Asker asker;
    return asker;
}
} // namespace

int EditorQuestion::ask(const QString &message, const QString &defaultButton, const QString &otherButton,
                        QWidget *centreOn)
{
    // The asker's answer is returned unchanged, so it must itself use 1 and 2.
    if (installedAsker())
        return installedAsker()(message, defaultButton, otherButton);
    const QRect parent = centreOn && centreOn->window() ? centreOn->window()->frameGeometry() : QRect();
    // This box shows its other button in the third place and answers 3 for it.
    const int answer = MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
        message, QString(), defaultButton, otherButton, true, parent);
    return answer == MGMessageBox::ThirdButton ? 2 : answer;
}

void EditorQuestion::setAsker(Asker asker)
{
    installedAsker() = std::move(asker);
}
