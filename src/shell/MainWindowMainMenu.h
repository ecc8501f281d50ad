#pragma once

#include <QString>
#include <QStringList>

class QObject;

// How the main window passes page menu actions ("clickUploadingToYouTube:") to the object that the
// page on show names as its menu target. Actions are spelled with their trailing colon; the target
// carries them as invokable methods of the name without it.
namespace MainWindowMainMenu {

// The page menu actions the main window forwards.
const QStringList &mainMenuActionNames();
// The method name an action is carried by ("clickUploadingToYouTube").
QString methodName(const QString &action);
// The target when the action is listed and the target has an invokable method of that name, else
// nullptr.
QObject *forwardingTargetForSelector(QObject *target, const QString &action);
// Disabled while a sheet hangs on the main window and when no target answers the action; a target
// that validates its items enables one only when it handles it and says yes. A target without an
// opinion leaves the item enabled.
bool validateMenuItem(QObject *target, const QString &action, bool sheetAttached);

} // namespace MainWindowMainMenu
