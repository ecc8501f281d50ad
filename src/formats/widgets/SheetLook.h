#pragma once

#include <QColor>

class MGPullDownButton;
class QLabel;
class QWidget;

// The look the encoding-settings sheet and its small windows share.
namespace SheetLook {

// A label's text colour, keeping its font.
void colourLabel(QLabel &label, const QColor &color);
// A pop-up of the sheet: the skinned field with its arrow, the title in the theme's "color_B1B1B1".
void skinPullDown(MGPullDownButton &button);

} // namespace SheetLook
