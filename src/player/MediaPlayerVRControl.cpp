/*
 * Turns mouse movement into rotation and zoom by arithmetic alone; the caller keeps the current
 * zoom.
 */
#include "MediaPlayerVRControl.h"

#include <algorithm>
#include <cmath>

MediaPlayerVRControl::Rotation MediaPlayerVRControl::dragRotation(float dx, float dy)
{
    Rotation rotation;
    rotation.y = -dx;
    if (std::fabs(dx) < 2 && -dx < dy)
        rotation.y = 0;
    rotation.z = dy;
    if (std::fabs(dy) < 2 && dy < rotation.y)
        rotation.z = 0;
    return rotation;
}

std::optional<float> MediaPlayerVRControl::scaleAfterScroll(float current, float delta)
{
    // A delta of 30 counts as 20, so zoom 1.0 becomes 1.5 and is held at 1.2.
    const float scale = std::clamp(current + std::clamp(delta, -20.0f, 20.0f) / 40.0f, 0.2f, 1.2f);
    if (scale == current)
        return std::nullopt;
    return scale;
}
