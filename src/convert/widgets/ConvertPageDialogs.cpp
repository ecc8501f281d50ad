#include "ConvertPageDialogs.h"

#include "Localizer.h"
#include "MGMessageBox.h"
#include "ReplaceConfirmWndCtl.h"
#include "WidgetHelpers.h"

#include <QImage>

ConvertPageDialogs::ConvertPageDialogs(QWidget *window)
    : m_window(window)
{
}

ConvertPageDialogs::~ConvertPageDialogs() = default;

QWidget *ConvertPageDialogs::hostWindow() const
{
    QWidget *w = m_window ? m_window.data() : WidgetHelpers::applicationMainWindow();
    return w ? w->window() : nullptr;
}

QRect ConvertPageDialogs::hostRect() const
{
    const QWidget *w = hostWindow();
    return w ? w->frameGeometry() : QRect();
}

void ConvertPageDialogs::showMessage(const QString &text)
{
    MGMessageBox::beginSheetMessageDefaultButtonImageFrameSizeParentWindow(
        text, Localizer::string(QStringLiteral("OK")), QImage(), QSize(), hostWindow());
}

void ConvertPageDialogs::showWarning(const QString &text, const QString &title)
{
    MGMessageBox::warning(text, title, QString(), Localizer::string(QStringLiteral("OK")), QImage(), hostRect());
}

int ConvertPageDialogs::question(const QString &text, const QString &defaultButton, const QString &otherButton)
{
    return MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(text, QString(), defaultButton,
                                                                              otherButton, QImage(), hostRect());
}

int ConvertPageDialogs::question3(const QString &text, const QString &note, const QString &defaultButton,
                                  const QString &otherButton, const QString &thirdButton)
{
    return MGMessageBox::questionTitleNoteDefaultButtonOtherButtonThreeButtonImageParentRect(
        text, QString(), note, defaultButton, otherButton, thirdButton, QImage(), hostRect());
}

ReplaceConfirmWndCtl &ConvertPageDialogs::replaceConfirmWndCtl()
{
    if (!m_replace)
        m_replace = std::make_unique<ReplaceConfirmWndCtl>();
    return *m_replace;
}

int ConvertPageDialogs::replaceConfirm(const QString &message, bool offerApplyToAll)
{
    ReplaceConfirmWndCtl &dialog = replaceConfirmWndCtl();
    dialog.setApplyToAllState(false);
    dialog.hideApplyToAllButton(!offerApplyToAll);
    dialog.setMessage(message);
    dialog.showCustomDialog(hostWindow());
    return dialog.result();
}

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
