#pragma once

#include <QColor>
#include <QString>

// What UIManager sets on a skinned hover button. The hover button of the widget toolkit implements it;
// the theme layer stays free of widgets.
class HoverButtonSkinnable
{
public:
    virtual ~HoverButtonSkinnable() = default;

    virtual void setNormalSliceName(const QString &name) = 0;
    virtual void setHoverSliceName(const QString &name) = 0;
    virtual void setDownSliceName(const QString &name) = 0;
    virtual void setDisableSliceName(const QString &name) = 0;
    // The sheet the slices come from.
    virtual void setImageName(const QString &sheet) = 0;
    // 0 whole slice, 1 three-part, 2 nine-part.
    virtual void setDrawMode(int mode) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setToolTip(const QString &toolTip) = 0;
    virtual void setNormalTextColor(const QColor &color) = 0;
    // Marks the button for redisplay.
    virtual void setNeedsDisplay() = 0;
};
