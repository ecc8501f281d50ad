#pragma once

#include <QString>

#include <functional>

// What the DVD load offer needs of the window it is shown over: whether that window is free (visible,
// no sheet, no modal window running) and a way to ask the user, answered later through a callback.
class DVDLoadOfferHost
{
public:
    virtual ~DVDLoadOfferHost() = default;
    virtual bool isMainWindowFree() const = 0;
    // Shows the question with an "OK" and a "Cancel" button; answer(true) for "OK". The answer may
    // come at once or later, but exactly once.
    virtual void askToLoadDVD(const QString &message, std::function<void(bool)> answer) = 0;
};
