#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The edit records a media item carries: the editor and the effect player change them in place, the
// editor's tabs keep byte copies as backups, "Apply to All" copies them between items, and the
// conversion engine and the preview player read them. They are copied whole with a byte copy, so
// their layout is fixed: natural alignment, little-endian, 4-byte int32/uint32/float, 1-byte char.
// Wide strings are char32_t arrays (UTF-32) ending with a zero unit; write them with StringToWChar
// (WideString.h), which refuses a text that does not fit. Padding is spelled out as fields so that a
// zero-initialised record is zero in every byte and copies are byte-identical, padding included.
//
// Every record here is value-initialised to zero by `{}`; IM_MediaItem gives a fresh item the
// neutral values (volume 100, crop rectangle = the whole picture).

// A colour; components 0..255 in the order red, green, blue, alpha (255 opaque).
struct RGBCOLOR
{
    std::int32_t red;
    std::int32_t green;
    std::int32_t blue;
    std::int32_t alpha;
};

// A rectangle of floats; in the watermark and subtitle records its values are fractions (0..1) of
// the output picture, origin top-left.
struct tagFRECT
{
    float left;
    float top;
    float right;
    float bottom;
};

struct SHADOWPARAM
{
    RGBCOLOR color;
    std::int32_t offsetX;
    std::int32_t offsetY;
    std::int32_t blur;
};

// One line of styled text (the text watermark).
struct TEXTITEM
{
    char32_t text[1024];
    char32_t fontName[128];
    RGBCOLOR color;
    std::int32_t fontSize; // points
    std::uint32_t fontStyle; // bit 0 bold, bit 1 italic, bit 2 underline
    std::int32_t alignment; // 0 left, 1 centre, 2 right
    SHADOWPARAM shadow;
    std::int32_t shadowEnabled; // non-zero: draw the shadow
    std::int32_t outlineWidth; // pixels
    RGBCOLOR outlineColor;
    std::int32_t outlineEnabled; // non-zero: draw the outline
    std::int32_t letterSpacing;
    std::int32_t lineSpacing;
    std::uint32_t reserved0;
    std::uint32_t reserved1;
};

// Picture adjustments and the audio level. Neutral: volume 100, everything else 0, empty filter.
struct tagEffectData
{
    std::int32_t volume; // percent; 100 leaves the audio level unchanged
    std::int32_t brightness; // -100..100, 0 = unchanged (EditFilterBuilder maps it to the picture)
    std::int32_t contrast; // -100..100, 0 = unchanged
    std::int32_t saturation; // -100..100, 0 = unchanged
    std::uint32_t reserved; // set by no tab; copied with the record, non-zero counts as an effect
    std::int32_t enhance; // automatic enhancement: 1 on, 0 off
    char32_t filterGuid[64]; // GUID of the chosen video filter; empty = no filter
    // deinterlace style: 0 none, 1 repeat odd field, 2 repeat even field, 3 odd interpolate,
    // 4 even interpolate (odd lines, counted from 1, form the top field)
    std::int32_t deinterlace;
};

// A crop rectangle in pixels of the source video; width = right - left, height = bottom - top.
struct tagRECT
{
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// Rotation and flip, changed only through the operations of RotationEdits.h (the effect player's
// buttons) and otherwise copied whole. The picture is first turned `rotateAngle` quarter turns
// clockwise, then mirrored; the all-zero record leaves it as it is.
struct tagRotationData
{
    std::uint32_t rotateAngle; // quarter turns clockwise, 0..3
    std::int32_t flipFlags; // bit 0 mirror left-right, bit 1 mirror top-bottom (after the turn)
    char modified; // non-zero once changed by an operation; reset clears it
    char reserved[3];
};

// The watermark: an image or a text placed over the output video.
struct tagWatermarkEffect
{
    char enable; // non-zero: a watermark is applied
    char useImage; // non-zero: the image, else the text
    char reserved[2];
    char32_t imagePath[1024]; // the watermark picture
    TEXTITEM text; // the text watermark
    tagFRECT position; // where it sits, fractions of the output picture
    tagFRECT sourceRegion; // the part of the picture used, fractions; all zero = the whole picture
    std::int32_t opacity; // percent, 100 opaque
};

// The external subtitle file in use and its style.
struct tagExternalSubtitle
{
    char enable; // non-zero: the external subtitle is burnt into the output
    char reserved0[3];
    char32_t path[1024]; // the subtitle file
    tagFRECT region; // the area the text may use, fractions of the output picture
    std::int32_t indexInArray; // position of path in the item's external subtitle list, -1 none
    char loaded; // non-zero once the file has been read
    char characterEncoding[1024]; // IANA name of the file's text encoding, empty = detect
    char reserved1[3];
    char32_t fontName[1024];
    std::int32_t fontSize; // points
    std::int32_t fontStyle; // bit 0 bold, bit 1 italic, bit 2 underline
    RGBCOLOR color;
    float transparency; // 0 opaque .. 1 invisible
    float verticalPosPercent; // distance of the baseline from the bottom, percent of the height
    std::int32_t outlineWidth;
    std::int32_t reserved2;
};

#define VANTIQA_RECORD_CHECK(type, size)                                                                               \
    static_assert(std::is_standard_layout_v<type> && std::is_trivially_copyable_v<type>, #type " must stay POD");      \
    static_assert(sizeof(type) == (size), #type " has a fixed size")
#define VANTIQA_FIELD_AT(type, field, offset)                                                                          \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " has a fixed offset")

VANTIQA_RECORD_CHECK(RGBCOLOR, 16);
VANTIQA_RECORD_CHECK(tagFRECT, 16);
VANTIQA_RECORD_CHECK(SHADOWPARAM, 28);
VANTIQA_FIELD_AT(SHADOWPARAM, offsetX, 16);

VANTIQA_RECORD_CHECK(TEXTITEM, 4708);
VANTIQA_FIELD_AT(TEXTITEM, fontName, 4096);
VANTIQA_FIELD_AT(TEXTITEM, color, 4608);
VANTIQA_FIELD_AT(TEXTITEM, fontSize, 4624);
VANTIQA_FIELD_AT(TEXTITEM, fontStyle, 4628);
VANTIQA_FIELD_AT(TEXTITEM, alignment, 4632);
VANTIQA_FIELD_AT(TEXTITEM, shadow, 4636);
VANTIQA_FIELD_AT(TEXTITEM, shadowEnabled, 4664);
VANTIQA_FIELD_AT(TEXTITEM, outlineWidth, 4668);
VANTIQA_FIELD_AT(TEXTITEM, outlineColor, 4672);
VANTIQA_FIELD_AT(TEXTITEM, outlineEnabled, 4688);
VANTIQA_FIELD_AT(TEXTITEM, letterSpacing, 4692);
VANTIQA_FIELD_AT(TEXTITEM, lineSpacing, 4696);
VANTIQA_FIELD_AT(TEXTITEM, reserved0, 4700);
VANTIQA_FIELD_AT(TEXTITEM, reserved1, 4704);

VANTIQA_RECORD_CHECK(tagEffectData, 284);
VANTIQA_FIELD_AT(tagEffectData, volume, 0);
VANTIQA_FIELD_AT(tagEffectData, brightness, 4);
VANTIQA_FIELD_AT(tagEffectData, contrast, 8);
VANTIQA_FIELD_AT(tagEffectData, saturation, 12);
VANTIQA_FIELD_AT(tagEffectData, reserved, 16);
VANTIQA_FIELD_AT(tagEffectData, enhance, 20);
VANTIQA_FIELD_AT(tagEffectData, filterGuid, 24);
VANTIQA_FIELD_AT(tagEffectData, deinterlace, 280);

VANTIQA_RECORD_CHECK(tagRECT, 16);
VANTIQA_FIELD_AT(tagRECT, top, 4);
VANTIQA_FIELD_AT(tagRECT, right, 8);
VANTIQA_FIELD_AT(tagRECT, bottom, 12);

VANTIQA_RECORD_CHECK(tagRotationData, 12);
VANTIQA_FIELD_AT(tagRotationData, flipFlags, 4);
VANTIQA_FIELD_AT(tagRotationData, modified, 8);

VANTIQA_RECORD_CHECK(tagWatermarkEffect, 8844);
VANTIQA_FIELD_AT(tagWatermarkEffect, useImage, 1);
VANTIQA_FIELD_AT(tagWatermarkEffect, imagePath, 4);
VANTIQA_FIELD_AT(tagWatermarkEffect, text, 4100);
VANTIQA_FIELD_AT(tagWatermarkEffect, position, 8808);
VANTIQA_FIELD_AT(tagWatermarkEffect, sourceRegion, 8824);
VANTIQA_FIELD_AT(tagWatermarkEffect, opacity, 8840);

VANTIQA_RECORD_CHECK(tagExternalSubtitle, 9284);
VANTIQA_FIELD_AT(tagExternalSubtitle, path, 4);
VANTIQA_FIELD_AT(tagExternalSubtitle, region, 4100);
VANTIQA_FIELD_AT(tagExternalSubtitle, indexInArray, 4116);
VANTIQA_FIELD_AT(tagExternalSubtitle, loaded, 4120);
VANTIQA_FIELD_AT(tagExternalSubtitle, characterEncoding, 4121);
VANTIQA_FIELD_AT(tagExternalSubtitle, fontName, 5148);
VANTIQA_FIELD_AT(tagExternalSubtitle, fontSize, 9244);
VANTIQA_FIELD_AT(tagExternalSubtitle, fontStyle, 9248);
VANTIQA_FIELD_AT(tagExternalSubtitle, color, 9252);
VANTIQA_FIELD_AT(tagExternalSubtitle, transparency, 9268);
VANTIQA_FIELD_AT(tagExternalSubtitle, verticalPosPercent, 9272);
VANTIQA_FIELD_AT(tagExternalSubtitle, outlineWidth, 9276);
VANTIQA_FIELD_AT(tagExternalSubtitle, reserved2, 9280);

#undef VANTIQA_FIELD_AT
#undef VANTIQA_RECORD_CHECK
