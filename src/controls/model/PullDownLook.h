#pragma once

#include "ColorRef.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

// The pull-down button's look without widgets: the preset looks (icon styles), the slice of each part
// for the current state, the title colour and the layout of icon, arrow and title. Coordinates are the
// button's own, top-down.
namespace PullDownLook {

enum State { Normal = 0, Hovered = 1, Highlight = 2, Disabled = 3 };

// Disabled first, then highlighted (pressed), then hovered.
State state(bool enabled, bool highlighted, bool hovered);

// The cell's own fields.
struct Fields
{
    int drawMode = 1;
    QString imageName;
    QString icon[4], arrow[4], background[4]; // by State
    ColorRef titleColor, highlightTitleColor, disabledTitleColor;
};

// What the getters answer under an icon style: the preset where the style has one, the field otherwise.
struct Resolved
{
    int drawMode = 1;
    QString imageName;
    QString icon[4], arrow[4], background[4];
    ColorRef titleColor, highlightTitleColor, disabledTitleColor;
};
Resolved resolve(const Fields &fields, int iconStyle);

// The title colour of the state; an unset colour becomes the theme's text field colour.
QColor titleColor(const Resolved &look, bool enabled, bool highlighted);

enum Component { Icon = 0, Arrow = 1, Title = 2 };
// iconSize / arrowSize: the current images' sizes (empty without one).
QRectF frameForComponent(int component, const QRectF &cellFrame, const QSizeF &iconSize, const QSizeF &arrowSize,
                         bool showArrow);

} // namespace PullDownLook
