#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The rules of the replace dialog, apart from its window: which buttons it offers, what each button
// answers, and where its message and tip sit for a message of a given height.
namespace ReplaceConfirm {

// The answers, as the conversion list reads them.
enum Result { Stop = 0, DontReplace = 1, ReplaceAll = 2, Replace = 3, DontReplaceAll = 4 };

enum class Button { Stop, Replace, DontReplace };

// The answer of a button; applyToAll is whether "Apply to all" is shown and ticked.
int resultFor(Button button, bool applyToAll);
// "Don't Replace" comes and goes with "Apply to all": a question about a single item offers only Stop
// and Replace.
bool offers(Button button, bool applyToAllShown);

// Window size, message frame and rename-tip origin, top-left coordinates.
struct Geometry
{
    QSizeF window;
    QRectF message;
    QPointF renameTip;
};

// The height of the "Apply to all" row, which the window drops when the box is hidden.
inline constexpr qreal kApplyToAllRowHeight = 30;

// The layout for a message measuring messageHeight inside the designed message width. The message
// keeps the designed top and width and takes its measured height; a message taller than designed
// grows the window and pushes what lies below it down by the difference (a shorter one keeps its
// bottom edge). Without "Apply to all" the window is a row shorter; the controls above that row stay.
Geometry layout(const Geometry &designed, qreal messageHeight, bool applyToAllHidden);

} // namespace ReplaceConfirm
