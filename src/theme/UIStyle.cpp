/*
 * Turns slice lists, mostly comma-separated text, into hover-button styles and answers which slice
 * each button state draws. The optional-returning factories all end in
 * styleWithSliceStringValueToolTip() and share its null check and splitting. The state getters
 * share element(), which trims the name and supplies the fallback.
 */
#include "UIStyle.h"

UIStyle UIStyle::styleWithSliceArray(const QStringList &slices)
{
    UIStyle s;
    s.slices_ = slices;
    return s;
}

UIStyle UIStyle::styleWithSliceNames(std::initializer_list<QString> names)
{
    return styleWithSliceArray(QStringList(names));
}

std::optional<UIStyle> UIStyle::styleWithSliceStringValueToolTip(const QString &sliceList, const QString &title,
                                                                 const QString &toolTip)
{
    if (sliceList.isNull())
        return std::nullopt;
    UIStyle s;
    // Empty parts are kept: "a,,c" gives three entries, so the hover slice is an empty name and
    // not the normal one.
    s.slices_ = sliceList.trimmed().split(QLatin1Char(','));
    s.title_ = title;
    s.toolTip_ = toolTip;
    return s;
}

std::optional<UIStyle> UIStyle::styleWithSlice(const QString &sliceList)
{
    return styleWithSliceStringValueToolTip(sliceList, QString(), QString());
}

std::optional<UIStyle> UIStyle::styleWithSliceStringValue(const QString &sliceList, const QString &title)
{
    return styleWithSliceStringValueToolTip(sliceList, title, QString());
}

std::optional<UIStyle> UIStyle::styleWithSliceToolTip(const QString &sliceList, const QString &toolTip)
{
    return styleWithSliceStringValueToolTip(sliceList, QString(), toolTip);
}

std::optional<UIStyle> UIStyle::styleWithSliceTextColor(const QString &sliceList, const QColor &textColor)
{
    auto s = styleWithSliceStringValueToolTip(sliceList, QString(), QString());
    if (s)
        s->textColor_ = textColor;
    return s;
}

QString UIStyle::element(int index) const
{
    // For "a, b" index 1 gives "b", while index 3 lies past the end and gives "a".
    return index < slices_.size() ? slices_.at(index).trimmed() : normalSlice();
}

QString UIStyle::normalSlice() const
{
    return slices_.isEmpty() ? QString() : slices_.first().trimmed();
}

QString UIStyle::hoverSlice() const
{
    return element(1);
}

QString UIStyle::downSlice() const
{
    return element(2);
}

QString UIStyle::disableSlice() const
{
    return element(3);
}
