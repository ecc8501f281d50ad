#pragma once

#include <optional>

// How the two views of a 2D-to-3D conversion share one output picture of the record's size. The
// record's 3D type picks one: 0 a red-cyan anaglyph (one picture, red from the left eye, green and
// blue from the right), 1 side by side (each eye squeezed to half the width, the left eye on the
// left), 2 top and bottom (each eye squeezed to half the height, the left eye on top). The engine
// makes its views at the size of one eye, so a squeezed layout costs half the work of a full picture.
class StereoLayout
{
public:
    enum Kind { Anaglyph = 0, SideBySide = 1, TopBottom = 2 };

    // The layout a record's 3D type asks for; none for a type this engine does not know.
    static std::optional<Kind> fromType(int type);

    // Where one eye's view lies in an output picture of width x height (both even). The sizes and
    // origins are even, so that the chroma planes split at the same place.
    struct Geometry
    {
        int eyeWidth = 0;
        int eyeHeight = 0;
        int rightX = 0; // the right eye's view starts here (the left eye's at 0, 0)
        int rightY = 0;
    };
    static Geometry geometry(Kind kind, int width, int height);
};
