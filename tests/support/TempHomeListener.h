#pragma once

#include "TempHome.h"

#include <gtest/gtest.h>

// Gives every test its own temporary home, whatever fixture it uses.
class TempHomeListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override { TempHome::enter(); }
    void OnTestEnd(const ::testing::TestInfo &) override { TempHome::leave(); }
};
