#pragma once

class QWidget;

// Lightens a stock progress indicator (a spinner on a dark overlay): everything it draws shows white,
// keeping its shape and transparency.
namespace ProgressIndicatorColor {

void changeToLightColor(QWidget &indicator);

} // namespace ProgressIndicatorColor
