#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The look of a skinned hover button: its state slices (normal, hover, down, disable), an optional
// title, tool tip and text colour, and how the slice is drawn (0 whole, 1 three-part, 2 nine-part).
//
// Texts follow one convention: a null QString means "none", an empty one is a value (an empty tool tip
// clears the button's tool tip).
class UIStyle
{
public:
    UIStyle() = default;

    static UIStyle styleWithSliceArray(const QStringList &slices);
    static UIStyle styleWithSliceNames(std::initializer_list<QString> names);
    // From a comma-separated list: nothing for a null text; otherwise the text is trimmed at both ends
    // and split at every comma (the parts themselves are not trimmed here).
    static std::optional<UIStyle> styleWithSliceStringValueToolTip(const QString &sliceList, const QString &title,
                                                                   const QString &toolTip);
    static std::optional<UIStyle> styleWithSlice(const QString &sliceList);
    static std::optional<UIStyle> styleWithSliceStringValue(const QString &sliceList, const QString &title);
    static std::optional<UIStyle> styleWithSliceToolTip(const QString &sliceList, const QString &toolTip);
    static std::optional<UIStyle> styleWithSliceTextColor(const QString &sliceList, const QColor &textColor);

    // State slices, each trimmed; a missing state falls back to the normal slice.
    QString normalSlice() const;
    QString hoverSlice() const;
    QString downSlice() const;
    QString disableSlice() const;

    const QStringList &sliceArray() const { return slices_; }
    QString stringValue() const { return title_; }
    QString toolTip() const { return toolTip_; }
    std::optional<QColor> textColor() const { return textColor_; }
    int drawMode() const { return drawMode_; }

    void setSliceArray(const QStringList &slices) { slices_ = slices; }
    void setStringValue(const QString &title) { title_ = title; }
    void setToolTip(const QString &toolTip) { toolTip_ = toolTip; }
    void setTextColor(const std::optional<QColor> &color) { textColor_ = color; }
    void setDrawMode(int mode) { drawMode_ = mode; }

private:
    QString element(int index) const;

    QStringList slices_;
    QString title_;
    QString toolTip_;
    std::optional<QColor> textColor_;
    int drawMode_ = 0;
};
