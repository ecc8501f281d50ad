#pragma once

#include <QString>

// The application's read-only resources (string tables, catalogue, skins...).
//
// $VANTIQA_RESOURCE_DIR when set; otherwise "resources" two levels above the executable (the build
// tree, where executables sit in sub-folders) or beside it (an installed copy), whichever exists.
QString resourceDir();

// A file or folder inside the resource folder, given relative to it ("strings/fr.json").
QString resourcePath(const QString &relative);
