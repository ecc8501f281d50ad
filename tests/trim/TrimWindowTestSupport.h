#pragma once

#include "FakeEffectPlayer.h"
#include "IM_MediaItem.h"
#include "TrimWindowController.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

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
