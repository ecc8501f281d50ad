/*
 * Computes which image a check box or radio button shows and where image, title, line and tag
 * rectangles go, without touching any widget. The interaction function reduces three flags to one
 * value, which ImageSet::name combines with the button state to pick a slice name. The geometry
 * functions keep no state: each derives its result from the frame and measured sizes passed in, so
 * callers can measure with their own fonts and images.
 */
#include "CheckBoxLook.h"

#include <algorithm>
#include <cmath>

namespace CheckBoxLook {

Interaction interaction(bool enabled, bool mouseOver, bool mouseDown)
{
    if (!enabled)
        return Interaction::Disabled;
    // Hover is tested before pressed, so a press with mouseOver still true gives Hover; Pressed
    // needs mouseOver to be false.
    if (mouseOver)
        return Interaction::Hover;
    if (mouseDown)
        return Interaction::Pressed;
    return Interaction::Normal;
}

QString ImageSet::name(Interaction i, int state) const
{
    // The enum value is the array index, so the order of Interaction must match the order of the
    // name lists in presetImages.
    const int k = int(i);
    switch (state) {
    case kOn:
        return on[k];
    case kOff:
        return off[k];
    case kMixed:
        return mixed[k];
    default:
        return {};
    }
}

// Fills only the on and off names and leaves the mixed ones as they were. An unknown style returns
// false with the set unchanged.
bool presetImages(int style, ImageSet &set)
{
    auto fill = [&set](const char *on[4], const char *off[4]) {
        for (int i = 0; i < 4; ++i) {
            set.on[i] = QString::fromLatin1(on[i]);
            set.off[i] = QString::fromLatin1(off[i]);
        }
    };
    // order: normal, hover, pressed, disabled
    if (style == 0) {
        const char *on[4]
            = {"Slice-picture-113_", "Slice-picture-113_", "Slice-picture-111_", "CheckBox_Checked_Disabled"};
        const char *off[4] = {"Slice-picture-109_", "Slice-picture-115_", "Slice-picture-111_", "Slice-picture-117_"};
        fill(on, off);
        return true;
    }
    if (style == 1) {
        const char *on[4]
            = {"Radio_Checked_Normal", "Radio_Checked_Normal", "Radio_Unchecked_Normal", "Radio_Checked_Disabled"};
        const char *off[4]
            = {"Radio_Unchecked_Normal", "Radio_Unchecked_Hover", "Radio_Checked_Normal", "Radio_Unchecked_Disabled"};
        fill(on, off);
        return true;
    }
    return false;
}

ImageSet defaultImages()
{
    ImageSet set;
    presetImages(0, set);
    const char *mixed[4] = {"mainform-287", "mainform-288", "mainform-289", "mainform-290"};
    for (int i = 0; i < 4; ++i)
        set.mixed[i] = QString::fromLatin1(mixed[i]);
    return set;
}

Layout layout(const QRectF &F, const QSizeF &image, int imagePosition)
{
    const qreal iw = image.width(), ih = image.height();
    auto t = [](qreal v) { return std::trunc(v); };
    // Truncation keeps the offset whole: a 15-high image in a 20-high frame moves by 2, not 2.5.
    const qreal centredY = F.y() + t((F.height() - ih) / 2);
    switch (imagePosition) {
    case NoImage:
        return {QRectF(), F};
    case ImageOnly:
        return {QRectF(F.x() + t((F.width() - iw) / 2), centredY, iw, ih), QRectF()};
    case ImageRight:
        return {QRectF(F.width() - iw, centredY, iw, ih), QRectF(F.x(), F.y(), F.width() - iw - 1, F.height())};
    case ImageBelow:
        return {QRectF(F.x() + t((F.width() - iw) / 2), centredY, iw, ih), F};
    // ImageLeft, ImageAbove and unknown values land here. With a frame at x 0, 100 wide, and a
    // 16-wide image, the title starts at 17 and is 83 wide, leaving a 1-point gap.
    default:
        return {QRectF(F.x(), centredY, iw, ih), QRectF(F.x() + iw + 1, F.y(), F.width() - iw - 1, F.height())};
    }
}

// A title rectangle of (0, 0, 100, 20) and a measured size of 40 by 15 give an inset rectangle of
// (2, 0, 96, 20), a reported one of (5, 2.5, 40, 15) and a drawn one of (5, 2, 40, 16). Rectangles
// no wider than 4 skip the inset, which would leave them no width.
TitlePlacement placeTitle(const QRectF &titleRect, const QSizeF &measured)
{
    QRectF T = titleRect;
    if (T.width() > 4)
        T.adjust(2, 0, -2, 0);
    const QRectF reported(T.x() + 3, T.y() + T.height() / 2 - measured.height() / 2, measured.width(),
                          measured.height());
    // The integral rectangle: the smallest whole-point rectangle that holds it.
    const qreal x0 = std::floor(reported.left()), y0 = std::floor(reported.top());
    const qreal x1 = std::ceil(reported.right()), y1 = std::ceil(reported.bottom());
    return {QRectF(x0, y0, x1 - x0, y1 - y0), reported};
}

QRectF centredImage(const QRectF &F, const QSizeF &image)
{
    return QRectF(F.x() + std::trunc((F.width() - image.width()) / 2),
                  F.y() + std::trunc((F.height() - image.height()) / 2), image.width(), image.height());
}

QString tableCheckSlice(int state)
{
    // Any state but 0 counts as checked here, so kMixed gets the same slice as kOn.
    return state != 0 ? QStringLiteral("Slice-picture-121_") : QStringLiteral("Slice-picture-119_");
}

QRectF lineCellFill(const QRectF &F)
{
    return F.adjusted(0, -1, 0, 1);
}

QRectF lineCellLine(const QRectF &F)
{
    const QRectF R = lineCellFill(F);
    // The line's top edge, not its centre, sits on the middle: a frame at y 0, 20 high, fills from
    // -1 to 21 and has its line from 10 to 11.
    return QRectF(R.x(), R.y() + R.height() / 2, R.width(), 1);
}

QRectF tokenTag(const QRectF &T, const QSizeF &measured, bool centred)
{
    constexpr qreal tagHeight = 18, padding = 8, minWidth = 50;
    // The minimum is applied last and wins over T's width. Text 100 wide in a T of 90 gives 90,
    // but a T of 30 still gives 50, and centring then starts the tag 10 points left of T.
    const qreal tagWidth = std::max(minWidth, std::min(measured.width() + 2 * padding, T.width()));
    const qreal x = centred ? T.x() + (T.width() - tagWidth) / 2 : T.x();
    return QRectF(x, T.y() + (T.height() - tagHeight) / 2, tagWidth, tagHeight);
}

} // namespace CheckBoxLook
