#pragma once

#include <QKeySequence>

// Keys that act on the whole application, whichever of its windows is active.
namespace AppShortcuts {

// Quits the application: the platform's Quit, else Ctrl+Q, as some platforms' key schemes bind none.
// The main window's menu and every modal window that holds that menu back answer the same keys.
QKeySequence quit();

} // namespace AppShortcuts
