/*
 * Stateless helpers that dialogs share for text colour, background and the Return key.
 */
#include "DialogLook.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

namespace DialogLook {

QString textColorCss(const QColor &c)
{
    // Alpha goes out as a fraction, so opaque white gives "color: rgba(255,255,255,1);".
    return QStringLiteral("color: rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

void setBackground(QWidget &widget, const QColor &color)
{
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Window, color);
    widget.setPalette(pal);
    widget.setAutoFillBackground(true);
    widget.update();
}

bool pressDefaultOnReturn(const QKeyEvent &event, QAbstractButton &defaultButton)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // A hidden or disabled button is not clicked, but the key still counts as handled.
    if (defaultButton.isVisible() && defaultButton.isEnabled())
        defaultButton.click();
    return true;
}

} // namespace DialogLook
