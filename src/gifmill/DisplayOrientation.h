#pragma once

#include <cstdint>

// How a stored picture is turned for display: one of the eight quarter turns and mirrorings.
// A source pixel (x, y) of a w x h picture lands at (x, y), or (y, x) when transposed, in the
// displayed picture, which is then mirrored along X and/or Y as flagged.
struct DisplayOrientation
{
    bool transpose = false;
    bool flipX = false;
    bool flipY = false;

    bool isIdentity() const { return !transpose && !flipX && !flipY; }

    // From a display matrix as stored by containers (nine 32-bit values, 16.16 fixed point in the
    // first two columns). A rotation that is not a quarter turn snaps to the nearest one.
    static DisplayOrientation fromDisplayMatrix(const std::int32_t matrix[9]);
};
