#pragma once

#include <QString>

// The preset looks of the application's push buttons, chosen by number: the face slices of the "window"
// sheet and the theme colour names of the title per state. Both the control toolkit's hover button and
// the theme's own skinned button (used by the message box) take their presets from here, so a number
// means one look everywhere.
//
// Each theme draws its own faces from its colour table, and the titles take the theme colour names that
// go with each face: a hover rings the face, a press fills it, and the title follows the fill.
struct HoverButtonPreset
{
    // False for a number outside 1 to 6: the button keeps its slices and font, and its titles take the
    // frameless look's colours.
    bool setsSlices = false;
    QString normalSlice, hoverSlice, downSlice, disabledSlice;
    QString normalColor, overColor, downColor, disabledColor;
    int fontPixelSize = 0; // 0: the font is left as it is

    // 1 frameless low button, 2 secondary dialogue button, 3 default dialogue button, 4 secondary
    // variant, 5 default variant, 6 the same look as 3.
    static HoverButtonPreset forType(int type);
};
