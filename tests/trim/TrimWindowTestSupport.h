#pragma once

#include "BusyMachine.h"
#include "FakeEffectPlayer.h"
#include "IM_MediaItem.h"
#include "TrimWindowController.h"
#include "UserDefaults.h"

#include <QEvent>
#include <QPoint>

#include <gtest/gtest.h>

class MGHoverButton;
class QWidget;

// One mouse event to target at pos (in target's coordinates), as a person's press, move or release
// of the left button makes it: buttons are those held after the event.
void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = {});
// Presses the left button at from, moves to to in steps holding it, and lets go there.
void dragMouse(QWidget *target, QPoint from, QPoint to, int steps = 20);

// The window's preview is the real player over mpv (no sound), drawing its pictures at size.
void useRealPreview(QSize size);
// The number the numbered clip's frame shown by the window's real preview carries (-1: none yet).
int numberedFrameShown(const TrimWindowController &window);
// Opens a trim window on item with the preview from useRealPreview and waits up to waitMs for the
// preview to start; the window is left paused. False when the preview did not start.
bool openPausedWithRealPreview(std::unique_ptr<TrimWindowController> &window, const IM_MediaItemPtr &item, int waitMs);
// Types seconds and frames into the window's time fields, and Return.
void typeTrimTime(TrimWindowController &window, const QString &seconds, const QString &frames);
// The button of the preview's strip with that accessible name ("Next Frame"); null when none.
MGHoverButton *stripButton(const TrimWindowController &window, const QString &name);

// A fresh user-defaults store and the fake preview engine for every trim window test; the last fake
// made is kept for the test to look at.
class TrimWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The window's preview reports that it started playing (seeks reach the engine from then on).
    void startPreview(TrimWindowController &window);

    FakeEffectPlayer *player = nullptr;
};
