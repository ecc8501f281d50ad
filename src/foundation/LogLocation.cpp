/*
 * Builds the log folder's path as text, without creating the folder or checking that it exists.
 */
#include "LogLocation.h"

#include <QDir>

namespace LogLocation {

QString defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Vantiqa/Logs");
}

} // namespace LogLocation
