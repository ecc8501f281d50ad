#pragma once

// How a control came to exist. Controls loaded from a window layout and controls made in code start
// with different defaults (a hover button drawn whole or in three parts, a scroller with a flat track
// or a skinned one...); the owner says which set it wants when it creates the control.
enum class ControlOrigin {
    InCode, // made by code with a frame: the defaults of the frame initialiser
    FromLayout, // placed by a window layout: the defaults of loading from a layout file
};
