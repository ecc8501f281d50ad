#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

// The look of a skinned text field: a background slice drawn whole, in three or in nine parts, the
// text colour and whether a focus ring shows. Style 1 is the themed default (slice
// "Slice-picture-613_" of "MainSlice" in nine parts, the theme's text colour, no focus ring) whatever
// names are stored; any other style uses the stored names and the platform's colours.
class MGTextFieldCell
{
public:
    int drawMode() const { return drawMode_; }
    void setDrawMode(int mode) { drawMode_ = mode; }
    uint style() const { return style_; }
    void setStyle(uint style) { style_ = style; }
    uint styleLink() const { return style(); }
    void setStyleLink(uint style) { setStyle(style); }
    void setImageName(const QString &sheet) { imageName_ = sheet; }
    void setNormalBGImageSliceName(const QString &name) { normalBGImageSliceName_ = name; }

    QString imageName() const;
    QString normalBGImageSliceName() const;
    // The text colour; invalid means the platform's.
    QColor textColor() const;
    bool drawsFocusRing() const { return style_ != 1; }

    void drawBackground(QPainter &painter, const QRectF &frame) const;
    // Nothing when either name is empty. Mode 0 scaled whole, 1 three parts, else nine parts.
    void drawBackgroundWithSliceName(QPainter &painter, const QString &slice, const QString &sheet,
                                     const QRectF &frame) const;

private:
    int drawMode_ = 2;
    uint style_ = 1;
    QString imageName_;
    QString normalBGImageSliceName_;
};
