#pragma once

#include <QString>

// The application's read-only resources (string tables, catalogue, skins...): the folder
// AppPaths::resourcesFolder() finds.
QString resourceDir();

// A file or folder inside the resource folder, given relative to it ("strings/fr.json").
QString resourcePath(const QString &relative);
