#pragma once

#include <QString>
#include <QUrl>

// An address as the Info.plist gives it: one with a scheme ("https://...") stands as it is; a relative
// one ("guide/index.html#troubleshooting") names a file among the application's resources (beside
// the executable, else the build tree's copy) and becomes that file's file:// address, fragment kept;
// an absolute path is taken as it is. Empty for an empty address.
QUrl InfoPlistAddressURL(const QString &address);
