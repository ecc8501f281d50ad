/*
 * Puts the lists' questions to the user in modal boxes and turns the outcome into the values the
 * lists expect. Both delete questions go through one helper, while the replace dialog is created
 * once and set up afresh for each question.
 */
#include "ConvertPageDialogs.h"

#include "Localizer.h"
#include "MGMessageBox.h"
#include "ReplaceConfirmWndCtl.h"

#include <QImage>

ConvertPageDialogs::ConvertPageDialogs(QWidget *window)
    : MessageBoxDialogs(window)
{
}

ConvertPageDialogs::~ConvertPageDialogs() = default;

ReplaceConfirmWndCtl &ConvertPageDialogs::replaceConfirmWndCtl()
{
    if (!m_replace)
        m_replace = std::make_unique<ReplaceConfirmWndCtl>();
    return *m_replace;
}

int ConvertPageDialogs::replaceConfirm(const QString &message, bool offerApplyToAll)
{
    ReplaceConfirmWndCtl &dialog = replaceConfirmWndCtl();
    // The dialog is kept between questions, so a tick left from the previous answer has to be
    // cleared before it is shown again.
    dialog.setApplyToAllState(false);
    dialog.hideApplyToAllButton(!offerApplyToAll);
    dialog.setMessage(message);
    dialog.showCustomDialog(hostWindow());
    return dialog.result();
}

// True only for the default button, which carries Delete; any other outcome of the box counts as
// no.
bool ConvertPageDialogs::confirmDelete(const QString &question)
{
    // Only the entries leave the list; the files stay, so Delete may be the default answer.
    return MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(
               question, QString(), Localizer::string(QStringLiteral("Delete")),
               Localizer::string(QStringLiteral("Cancel")), QImage(), hostRect())
        == MGMessageBox::DefaultButton;
}

bool ConvertPageDialogs::confirmDeleteItems()
{
    return confirmDelete(
        Localizer::string(QStringLiteral("Are you sure you want to delete the item(s) from the list?")));
}

bool ConvertPageDialogs::confirmDeleteAllItems()
{
    return confirmDelete(Localizer::string(QStringLiteral("Are you sure you want to delete all item(s)?")));
}
