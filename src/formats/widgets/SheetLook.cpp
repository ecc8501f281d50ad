/*
 * Gives labels and pull-down buttons a common appearance by setting properties on widgets the
 * caller passes in; nothing is kept between calls.
 */
#include "SheetLook.h"

#include "ColorRef.h"
#include "MGPullDownButton.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace SheetLook {

void colourLabel(QLabel &label, const QColor &color)
{
    // Works on a copy of the label's palette, so its other roles survive; setColor without a group
    // covers the active, inactive and disabled states alike.
    QPalette pal = label.palette();
    pal.setColor(QPalette::WindowText, color);
    label.setPalette(pal);
}

void skinPullDown(MGPullDownButton &button)
{
    button.setIconStyle(0);
    button.setDrawMode(2);
    button.setImageName(QStringLiteral("MainSlice"));
    // Backgrounds come in two pairs: Normal with Disabled, Hovered with Highlight. Disabled
    // therefore differs from Normal only in its arrow and title colour.
    button.setBackgroundSliceName(PullDownLook::Normal, QStringLiteral("Slice-picture-603_"));
    button.setBackgroundSliceName(PullDownLook::Disabled, QStringLiteral("Slice-picture-603_"));
    button.setBackgroundSliceName(PullDownLook::Hovered, QStringLiteral("Slice-PullDown-BG02"));
    button.setBackgroundSliceName(PullDownLook::Highlight, QStringLiteral("Slice-PullDown-BG02"));
    button.setArrowSliceName(PullDownLook::Normal, QStringLiteral("Slice-picture-296_"));
    button.setArrowSliceName(PullDownLook::Hovered, QStringLiteral("Slice-picture-296_"));
    button.setArrowSliceName(PullDownLook::Disabled, QStringLiteral("Slice-PullDownArrow03"));
    button.setArrowSliceName(PullDownLook::Highlight, QStringLiteral("Slice-PullDownArrow02"));
    // Passed as a theme name rather than a fixed QColor.
    const ColorRef title = ColorRef::theme(QStringLiteral("color_B1B1B1"));
    button.setTitleColor(title);
    button.setHighlightTitleColor(title);
    button.setDisabledTitleColor(ColorRef::theme(QStringLiteral("color_7F7F7F")));
}

} // namespace SheetLook
