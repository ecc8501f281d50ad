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
    if (installedAsker())
        return installedAsker()(message, defaultButton, otherButton);
    const QRect parent = centreOn && centreOn->window() ? centreOn->window()->frameGeometry() : QRect();
    return MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
        message, QString(), defaultButton, otherButton, true, parent);
}

void EditorQuestion::setAsker(Asker asker)
{
    installedAsker() = std::move(asker);
}
