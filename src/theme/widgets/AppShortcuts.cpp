/*
 * Supplies the quit key sequence, with a fallback where none is bound.
 */
#include "AppShortcuts.h"

namespace AppShortcuts {

QKeySequence quit()
{
    const QKeySequence platform(QKeySequence::Quit);
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : platform;
}

} // namespace AppShortcuts
