#pragma once

class QGroupBox;

// Enabling a group of controls inside a box at once (the encoding-settings sheet).
namespace GroupControls {

// Sets the enabled state of every control (labels included) that is a direct child of the box;
// containers and the controls nested in them are left alone.
void setGroupControlsEabled(QGroupBox &box, bool enabled);

} // namespace GroupControls
