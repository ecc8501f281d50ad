#pragma once

#include <QImage>
#include <QString>

// Images of the application's resources looked up by name ("Big_PopUpLeft", "ScrollBarVKnobLeft.png"):
// a file of that name in the resources' "images" folder (".png" added when the name has no suffix), or
// else the slice of that name (without ".png") in the resources' bundle sheet "mainform". Read once per
// name and kept. Main thread.
namespace BundleImages {

QImage imageNamed(const QString &name);
// Forgets what was read (tests, or after the resources changed).
void clearCache();

} // namespace BundleImages
