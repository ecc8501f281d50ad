#pragma once

#include <QUrl>

#include <functional>

// Opens the addresses the link controls are clicked for, with the desktop's handler. Tests install
// their own opener so that nothing is really opened.
namespace LinkOpener {

bool open(const QUrl &url);
// An empty function restores the desktop's handler.
void setOpenerForTesting(std::function<bool(const QUrl &)> opener);

} // namespace LinkOpener
