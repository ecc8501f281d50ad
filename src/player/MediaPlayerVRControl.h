#pragma once

#include <optional>

// How the mouse turns and zooms the VR view of the player window.
class MediaPlayerVRControl
{
public:
    struct Rotation
    {
        float y = 0; // left and right
        float z = 0; // up and down
    };
    // A drag by (dx, dy) points: a sideways drag turns about y (against the drag), an upward or
    // downward one about z; a movement under 2 points on one axis is taken as none on that axis when
    // the other axis dominates.
    static Rotation dragRotation(float dx, float dy);
    // The new zoom after a scroll of delta (clamped to -20..20, 40 per unit of zoom), kept within 0.2
    // to 1.2; nothing when the zoom already sits at that bound.
    static std::optional<float> scaleAfterScroll(float current, float delta);
};
