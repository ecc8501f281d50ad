/*
 * Passes a refresh request from one shared object to its listeners.
 */
#include "HighLevelSubWindow.h"

HighLevelSubWindow &HighLevelSubWindow::window()
{
    static HighLevelSubWindow instance;
    return instance;
}

void HighLevelSubWindow::reFresh()
{
    Q_EMIT refreshRequested();
}
