#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// The check box look without widgets: which of its twelve images shows, and where image and title go.
// Rectangles are in the box's own coordinates, which run bottom-up (the box is an unflipped view).
namespace CheckBoxLook {

enum class Interaction { Normal, Hover, Pressed, Disabled };

// Button states as the box keeps them.
constexpr int kOn = 1;
constexpr int kOff = 0;
constexpr int kMixed = -1;

// Disabled first, then hover, then pressed, else normal.
Interaction interaction(bool enabled, bool mouseOver, bool mouseDown);

// The twelve slice names of the main sheet, by interaction and state.
struct ImageSet
{
    QString on[4], off[4], mixed[4]; // indexed by Interaction
    QString name(Interaction i, int state) const; // empty for an unknown state
};

// Style 0 is the check box (with the mixed images), 1 the radio button; any other style gives nothing.
bool presetImages(int style, ImageSet &set);
// What a new box loads: style 0 with the mixed images.
ImageSet defaultImages();

// Image position values of a button.
enum ImagePosition { NoImage = 0, ImageOnly = 1, ImageLeft = 2, ImageRight = 3, ImageBelow = 4, ImageAbove = 5 };

struct Layout
{
    QRectF image; // empty: no image
    QRectF title; // empty: no title
};
Layout layout(const QRectF &frame, const QSizeF &image, int imagePosition);

// Where the title is drawn inside its rectangle, for a measured title size. The first is the
// integral rectangle the title is drawn in, the second the unrounded one the drawing reports.
struct TitlePlacement
{
    QRectF drawn;
    QRectF reported;
};
TitlePlacement placeTitle(const QRectF &titleRect, const QSizeF &measured);

// The table check cell's image, centred (truncated) in the cell frame.
QRectF centredImage(const QRectF &frame, const QSizeF &image);
QString tableCheckSlice(int state);

// The line cell: the frame grown by one point above and below, and the 1-point line through its middle.
QRectF lineCellFill(const QRectF &frame);
QRectF lineCellLine(const QRectF &frame);

// The token cell's tag (title rectangle T, measured text size): 18 high, centred down T, and at least
// 50 wide (the text plus 8 on each side, no wider than T); it starts at T's left, or sits in the middle
// of T when the cell is centred. The text is drawn centred in the tag, so it never leaves its pill.
QRectF tokenTag(const QRectF &T, const QSizeF &measured, bool centred);

} // namespace CheckBoxLook
