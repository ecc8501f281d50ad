#pragma once

#include <QString>

// Where the application log goes unless it is redirected: $XDG_STATE_HOME/Vantiqa/Logs, or
// ~/.local/state/Vantiqa/Logs when the variable is unset or not an absolute path. Follows the
// environment at each call; asking starts nothing (a help text asks).
namespace LogLocation {

QString defaultFolder();

} // namespace LogLocation
