#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Gives the player window's self-drawn pop-up list its accessible role (a list), its rows (menu
// items named by their titles) and a press action per row, so screen readers and UI tests can choose
// a snapshot, subtitle or audio row.
namespace MediaPlayerAccessibility {
// Installs the factory once; later calls do nothing.
void install();
QAccessibleInterface *create(const QString &className, QObject *object);
} // namespace MediaPlayerAccessibility
