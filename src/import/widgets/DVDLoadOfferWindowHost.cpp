/*
 * Tells whether the main window can take a question right now, and puts the question on it as a
 * sheet whose result code is turned into a yes or no for the caller.
 */
#include "DVDLoadOfferWindowHost.h"

#include "Localizer.h"
#include "MGMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QImage>

DVDLoadOfferWindowHost::DVDLoadOfferWindowHost(QWidget *mainWindow)
    : m_window(mainWindow)
{
}

bool DVDLoadOfferWindowHost::isMainWindowFree() const
{
    if (!m_window || !m_window->isVisible() || QApplication::activeModalWidget())
        return false;
    // A sheet is a window-modal dialog whose parent is the window.
    const QList<QDialog *> dialogs = m_window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
    for (const QDialog *dialog : dialogs) {
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal)
            return false;
    }
    return true;
}

void DVDLoadOfferWindowHost::askToLoadDVD(const QString &message, std::function<void(bool)> answer)
{
    // Without a window the callback runs before this function returns, so a caller must be ready
    // for its answer during the call.
    if (!m_window) {
        answer(false);
        return;
    }
    // Only DefaultButton counts as yes; every other code the sheet reports is a no.
    MGMessageBox::beginSheetMessageDefaultButtonOtherButtonImageFrameSizeParentWindow(
        message, Localizer::string(QStringLiteral("OK")), Localizer::string(QStringLiteral("Cancel")), QImage(),
        QSize(), m_window, [answer = std::move(answer)](int code) { answer(code == MGMessageBox::DefaultButton); });
}
