/*
 * Edits a rotation record in place, with both turns going through turnBy, which reads the old
 * angle through quarterTurns and so also brings a stray one back into 0..3.
 */
#include "RotationEdits.h"

namespace RotationEdits {

namespace {

constexpr std::int32_t kFlipHorizontal = 1;
constexpr std::int32_t kFlipVertical = 2;

bool mirroredOnce(const tagRotationData &rotation)
{
    // Other bits are masked off so that they cannot upset the comparisons.
    const std::int32_t flips = rotation.flipFlags & (kFlipHorizontal | kFlipVertical);
    return flips == kFlipHorizontal || flips == kFlipVertical;
}

void turnBy(tagRotationData &rotation, int quarters)
{
    if (mirroredOnce(rotation))
        quarters = -quarters;
    // The + 4 keeps the sum from going negative, where % would give a negative result: a clockwise
    // turn from angle 0 with flipFlags 1 gives (0 - 1 + 4) % 4 = 3.
    rotation.rotateAngle = static_cast<std::uint32_t>((quarterTurns(rotation) + quarters + 4) % 4);
    rotation.modified = 1;
}

} // namespace

void turnClockwise(tagRotationData &rotation)
{
    turnBy(rotation, 1);
}

void turnAnticlockwise(tagRotationData &rotation)
{
    turnBy(rotation, -1);
}

void flipHorizontal(tagRotationData &rotation)
{
    rotation.flipFlags ^= kFlipHorizontal;
    rotation.modified = 1;
}

void flipVertical(tagRotationData &rotation)
{
    rotation.flipFlags ^= kFlipVertical;
    rotation.modified = 1;
}

void resetRotation(tagRotationData &rotation)
{
    rotation = tagRotationData {};
}

int quarterTurns(const tagRotationData &rotation)
{
    return static_cast<int>(rotation.rotateAngle % 4u);
}

bool flipsHorizontally(const tagRotationData &rotation)
{
    return (rotation.flipFlags & kFlipHorizontal) != 0;
}

bool flipsVertically(const tagRotationData &rotation)
{
    return (rotation.flipFlags & kFlipVertical) != 0;
}

bool swapsSides(const tagRotationData &rotation)
{
    return quarterTurns(rotation) % 2 == 1;
}

} // namespace RotationEdits
