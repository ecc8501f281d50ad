#pragma once

#include "DVDLoadOfferHost.h"

#include <QPointer>
#include <QWidget>

// The DVD load offer over the main window: the window is free while it is visible, no modal window
// runs and no sheet is open on it; the question is a themed sheet on the window with "OK" and
// "Cancel". The window is not owned; once it is gone every question is answered "Cancel".
class DVDLoadOfferWindowHost : public DVDLoadOfferHost
{
public:
    explicit DVDLoadOfferWindowHost(QWidget *mainWindow);

    bool isMainWindowFree() const override;
    void askToLoadDVD(const QString &message, std::function<void(bool)> answer) override;

private:
    QPointer<QWidget> m_window;
};
