#include "HoverButtonPreset.h"

namespace {

struct Colors
{
    const char *normal, *over, *down, *disabled;
};

// Titles over the window itself (the frameless face is transparent), in the theme's text colours.
constexpr Colors kFrameless {"hBStrokeNormalTextColor", "hBStrokeOverTextColor", "hBStrokeDownTextColor",
                             "hBStrokeDisableTextColor"};
// Titles on the grey secondary faces.
constexpr Colors kSecondary {"hBFillNormalTextColor", "hBFillOverTextColor", "hBFillDownTextColor",
                             "hBFillDisableTextColor"};
// Titles on the accent faces of the default button. A disabled default button has the grey face; its
// title stands apart from the enabled title, which is dark on the bright accent of the dark theme and
// light on the deep accent of the light one.
constexpr Colors kAccent {"hBAccentTextColor", "hBAccentTextColor", "hBAccentDownTextColor",
                          "hBAccentDisableTextColor"};

void setColors(HoverButtonPreset &p, const Colors &c)
{
    p.normalColor = QString::fromLatin1(c.normal);
    p.overColor = QString::fromLatin1(c.over);
    p.downColor = QString::fromLatin1(c.down);
    p.disabledColor = QString::fromLatin1(c.disabled);
}

HoverButtonPreset make(const char *normal, const char *hover, const char *down, const char *disabled, const Colors &c,
                       int font)
{
    HoverButtonPreset p;
    p.setsSlices = true;
    p.normalSlice = QString::fromLatin1(normal);
    p.hoverSlice = QString::fromLatin1(hover);
    p.downSlice = QString::fromLatin1(down);
    p.disabledSlice = QString::fromLatin1(disabled);
    setColors(p, c);
    p.fontPixelSize = font;
    return p;
}

} // namespace

HoverButtonPreset HoverButtonPreset::forType(int type)
{
    switch (type) {
    case 1:
        return make("ButtonLowGray_Nomal", "ButtonLowGray_OnDown", "LowButton_Pressed", "ButtonLowGray_Disabled",
                    kFrameless, 11);
    case 2:
        return make("window-212_", "window-213_", "SecondaryButton_Pressed", "window-214_", kSecondary, 13);
    case 3:
    case 6:
        return make("window-210_", "window-211_", "PrimaryButton_Pressed", "window-214_", kAccent, 13);
    case 4:
        return make("window-190_", "window-192_", "SecondaryButton_Pressed", "window-194_", kSecondary, 13);
    case 5:
        return make("window-186_", "window-188_", "PrimaryButton_Pressed", "window-194_", kAccent, 13);
    default: {
        HoverButtonPreset p;
        setColors(p, kFrameless);
        return p;
    }
    }
}
