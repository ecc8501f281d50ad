/*
 * Fills the box on each paint, looking up the theme colour anew unless it has its own.
 */
#include "GradientBackgroundBox.h"

#include "ThemeColor.h"

#include <QPainter>

void GradientBackgroundBox::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(
        rect(), hasOwnBackgroundColor() ? backgroundColor() : ThemeColor::bannerGroundColor().resolvedThemeColor());
}
