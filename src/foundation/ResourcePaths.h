#pragma once

#include <QString>
#include <QStringList>

// The application's read-only resources (string tables, catalogue, skins...): the folder
// AppPaths::resourcesFolder() finds.
QString resourceDir();

// A file or folder inside the resource folder, given relative to it ("strings/fr.json").
QString resourcePath(const QString &relative);

// The application icon's pictures in the resources' hicolor theme folder
// (icons/hicolor/<n>x<n>/apps/vantiqa.png), smallest first; only the files that exist. A window icon
// built from all of them looks sharp at every size the desktop asks for.
QStringList applicationIconPaths();
