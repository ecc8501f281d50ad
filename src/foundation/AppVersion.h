#pragma once

#include <QString>

// The application's version, "0.1.0": the build's project version, the one every place that shows
// or compares a version reads (the About window, --version, the update check, usage statistics).
QString appVersion();
