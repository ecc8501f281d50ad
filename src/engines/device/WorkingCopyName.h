#pragma once

#include <QString>

// The name a copy is written under on a device until it is whole: hidden (a leading dot), beside its
// place (so that the last step is a rename within one folder), and of this write alone (a new UUID), so
// that a clean-up removes only what a copy of ours left: ".<name>.part-<uuid>".
namespace WorkingCopyName {

// The working path for a copy that ends at path (a local path or a device's own).
QString forPath(const QString &path);
// True for a file name forPath gives.
bool isWorkingName(const QString &fileName);

} // namespace WorkingCopyName
