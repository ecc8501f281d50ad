#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Images of the application's resources looked up by name ("Big_PopUpLeft", "ScrollBarVKnobLeft.png"):
// a file of that name in the resources' "images" folder (".png" added when the name has no suffix), or
// else the slice of that name (without ".png") in the resources' bundle sheet "mainform". Read once per
// name and kept. Main thread.
namespace BundleImages {

QImage imageNamed(const QString &name);
// The left, middle and right images of a face cut in three, found from the name of any of them
// ("Big_PopUpMiddle" gives "Big_PopUpLeft", "Big_PopUpMiddle", "Big_PopUpRight"); empty unless the
// name ends in Left, Middle or Right and all three exist.
QList<QImage> threePartFamily(const QString &name);
// Forgets what was read (tests, or after the resources changed).
void clearCache();

} // namespace BundleImages
