#pragma once

#include "ColorRef.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The look of the hover button, without widgets. Coordinates are the button's own, which run top-down
// (the button is a flipped view), so they are Qt's.
namespace HoverButtonLook {

// The mouse and enable state the face depends on.
struct Interaction
{
    bool enabled = true;
    bool mouseOver = false;
    bool mouseDown = false;
};

struct Faces
{
    QString normal, hover, down, disable;
};

struct TitleColors
{
    ColorRef over, down, normal, disable;
};

// The face slice of the current state and the colour the title takes for it; no colour means the
// title keeps the colour it has (normal state with no normal colour set).
struct FaceChoice
{
    QString slice;
    std::optional<QColor> titleColor;
};

// Disabled first (the disabled slice, or the normal one when it is empty), then hover, then pressed,
// then normal. controlText is the colour an unset normal colour stands for.
FaceChoice currentFace(const Faces &faces, const TitleColors &colors, const Interaction &state,
                       const QColor &controlText);

struct Icons
{
    QString normal, hover, down;
    // Only a button whose cell carries a disabled icon has this; a plain cell has none.
    std::optional<QString> disabled;
};

// The icon slice of the current state; empty for no icon. The pressed icon wins over the hover icon.
QString currentIcon(const Icons &icons, const Interaction &state);

// Where the icon and the title go inside the layout rectangle R.
struct TitleLayout
{
    bool hasIcon = false;
    QPointF iconOrigin;
    // The title is drawn at titleOrigin (top-left of its line box) unless wrapIntoRect is set, when it
    // is drawn into titleRect and may wrap or be clipped.
    bool wrapIntoRect = false;
    QPointF titleOrigin;
    QRectF titleRect;
    // What the title drawing reports: the title's origin with R's size.
    QRectF returned;
};

// titleSize: the measured title; iconSize: the icon slice's size when there is an icon.
TitleLayout layoutTitle(const QRectF &R, const QSizeF &titleSize, const std::optional<QSizeF> &iconSize,
                        const QPointF &iconOffset, qreal iconTitleSpace);

// The 7-point badge circle: 5 points in from the right edge and 5 down from the top.
QRectF badgeRect(const QRectF &frame, bool flipped);

// A preset look chosen by number (the shared table of HoverButtonPreset).
struct Preset
{
    bool setsSlices = false;
    Faces faces;
    TitleColors colors;
    int fontPixelSize = 0; // 0: the font is left as it is
};
Preset preset(int type);

} // namespace HoverButtonLook
