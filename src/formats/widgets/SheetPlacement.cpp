/*
 * Places a small window below its parent's top edge and shows it modal.
 */
#include "SheetPlacement.h"

#include <QWidget>

namespace SheetPlacement {

QRect hangingBelowTop(const QRect &parentFrame, const QSize &own)
{
    // A parent at x 100, 1000 wide, puts a 300-wide window at 450.
    const int x = parentFrame.x() + (parentFrame.width() - own.width()) / 2;
    return QRect(QPoint(x, parentFrame.y() + 30), own);
}

void showModalOver(QWidget &window, QWidget *parent)
{
    if (parent) {
        // The flags are passed again because setParent(parent) alone would make the window an
        // embedded child.
        if (window.parentWidget() != parent)
            window.setParent(parent, window.windowFlags());
        window.setGeometry(hangingBelowTop(parent->frameGeometry(), window.size()));
        window.setWindowModality(Qt::WindowModal);
    } else {
        window.setWindowModality(Qt::ApplicationModal);
    }
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace SheetPlacement
