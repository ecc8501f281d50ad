/*
 * Turns a clicked button into the dialog's answer and stretches the designed geometry to the
 * measured message, without keeping any state.
 */
#include "ReplaceConfirm.h"

#include <algorithm>

namespace ReplaceConfirm {

int resultFor(Button button, bool applyToAll)
{
    switch (button) {
    case Button::Stop:
        return Stop;
    case Button::Replace:
        return applyToAll ? ReplaceAll : Replace;
    case Button::DontReplace:
        return applyToAll ? DontReplaceAll : DontReplace;
    }
    return Stop;
}

bool offers(Button button, bool applyToAllShown)
{
    return button != Button::DontReplace || applyToAllShown;
}

Geometry layout(const Geometry &designed, qreal messageHeight, bool applyToAllHidden)
{
    // For a designed message height of 40, a measured 100 gives a grow of 60 and leaves the top
    // where it was; a measured 20 gives 0, so the bottom edge stays and the top moves down by 20.
    const qreal grow = std::max<qreal>(0, messageHeight - designed.message.height());
    Geometry g;
    g.window = QSizeF(designed.window.width(),
                      designed.window.height() + grow - (applyToAllHidden ? kApplyToAllRowHeight : 0));
    const qreal bottom = designed.message.bottom() + grow;
    g.message = QRectF(designed.message.x(), bottom - messageHeight, designed.message.width(), messageHeight);
    g.renameTip = designed.renameTip + QPointF(0, grow);
    return g;
}

} // namespace ReplaceConfirm
