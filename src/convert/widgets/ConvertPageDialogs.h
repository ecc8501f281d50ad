#pragma once

#include "MessageBoxDialogs.h"

#include <memory>

class ReplaceConfirmWndCtl;

// The convert page's answers to the questions of the conversion list and the converted list: the
// themed message box (modal over the page's window, or a sheet on it for plain messages) and the
// replace dialog. The page installs one (ConvertingViewCtrl::setDialogs, ConverteredViewCtrl::
// setDialogs) and keeps it as long as the lists.
class ConvertPageDialogs : public MessageBoxDialogs
{
public:
    // window: the window the boxes cover; without one (or once it is gone) the application's main
    // window.
    explicit ConvertPageDialogs(QWidget *window = nullptr);
    ~ConvertPageDialogs() override;

    int replaceConfirm(const QString &message, bool offerApplyToAll) override;
    bool confirmDeleteItems() override;
    bool confirmDeleteAllItems() override;

    // The replace dialog, made on first use and kept for the next question.
    ReplaceConfirmWndCtl &replaceConfirmWndCtl();

private:
    bool confirmDelete(const QString &question);

    std::unique_ptr<ReplaceConfirmWndCtl> m_replace;
};
