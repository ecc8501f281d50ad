#pragma once

#include "BusyMachine.h"
#include "FakeEffectPlayer.h"
#include "IM_MediaItem.h"
#include "TrimWindowController.h"
#include "UserDefaults.h"

#include <QEvent>
#include <QPoint>

#include <gtest/gtest.h>

class QWidget;

// One mouse event to target at pos (in target's coordinates), as a person's press, move or release
// of the left button makes it: buttons are those held after the event.
void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = {});
// Presses the left button at from, moves to to in steps holding it, and lets go there.
void dragMouse(QWidget *target, QPoint from, QPoint to, int steps = 20);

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
