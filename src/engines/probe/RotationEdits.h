#pragma once

#include "EditRecords.h"

// The rotation record's operations, as the effect player's buttons apply them to the picture the
// user currently sees. The record means: first turn the source `rotateAngle` quarter turns
// clockwise, then mirror it (flipFlags bit 0 left-right, bit 1 top-bottom). Every operation acts on
// the picture as shown, so it composes on top of what is there:
//   - a flip just toggles its bit (flips come after the turn);
//   - a turn on a picture mirrored in exactly one direction runs the other way round underneath
//     (turning a mirrored picture clockwise equals mirroring a picture turned counter-clockwise);
//     with both or no flips the turn adds directly (both flips are a half turn, which commutes).
// Every operation except resetRotation marks the record modified; resetRotation gives the all-zero
// record (no turn, no flip, unmodified).
namespace RotationEdits {

void turnClockwise(tagRotationData &rotation); // a quarter turn clockwise
void turnAnticlockwise(tagRotationData &rotation); // a quarter turn counter-clockwise
void flipHorizontal(tagRotationData &rotation); // mirror left-right
void flipVertical(tagRotationData &rotation); // mirror top-bottom
void resetRotation(tagRotationData &rotation);

// Quarter turns clockwise 0..3 (a stray value is taken modulo 4).
int quarterTurns(const tagRotationData &rotation);
bool flipsHorizontally(const tagRotationData &rotation);
bool flipsVertically(const tagRotationData &rotation);
// True when the output's width and height are the source's swapped (an odd number of quarter turns).
bool swapsSides(const tagRotationData &rotation);

} // namespace RotationEdits
