// Enabling the controls of a box at once leaves nested controls and containers alone.

#include "GroupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(GroupControls, OnlyTheBoxsOwnControlsChange)
{
    QGroupBox box;
    auto *button = new QPushButton(&box);
    auto *combo = new QComboBox(&box);
    auto *label = new QLabel(&box);
    auto *inner = new QWidget(&box);
    auto *nested = new QCheckBox(inner);

    GroupControls::setGroupControlsEabled(box, false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(nested->isEnabled()); // a container left enabled keeps what is inside enabled
    EXPECT_TRUE(box.isEnabled());

    GroupControls::setGroupControlsEabled(box, true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
}
