/*
 * Builds label colour text, fills backgrounds and handles the Return keys, keeping no state.
 */
#include "DialogLook.h"

#include "WidgetHelpers.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace DialogLook {

QString textColorCss(const QColor &c)
{
    return QStringLiteral("color: rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

void setBackground(QWidget &widget, const QColor &color)
{
    WidgetHelpers::fillBackground(widget, color);
}

bool pressDefaultOnReturn(const QKeyEvent &event, QAbstractButton &defaultButton)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    if (defaultButton.isVisible() && defaultButton.isEnabled())
        defaultButton.click();
    // The key counts as handled even when the button is hidden or disabled and no click took
    // place.
    return true;
}

} // namespace DialogLook
