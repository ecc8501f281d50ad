#pragma once

#include <QSize>
#include <QString>

class IM_MediaItem;
struct tagEffectData;

struct EditFilterOptions
{
    QSize outputSize; // empty or 0x0: the cropped, rotated source size
    bool preview = false; // for the preview player: no frame-rate/pixel-format steps, no subtitle burn-in when the
                          // player draws subtitles itself
    bool burnSubtitles = true; // include the external/burnt subtitle step
};

struct EditColourValues
{
    double brightness = 0, contrast = 1, saturation = 1;
}; // the eq filter's option values

// The one place that turns a media item's edit records into FFmpeg filter text, used by the
// conversion engine and by the preview player.
class EditFilterBuilder
{
public:
    // The picture chain for one input picture to one output picture (single-input, single-output
    // filter chain text, usable as ffmpeg -vf and as mpv's lavfi=[...]). Empty when nothing to do.
    static QString videoChain(const IM_MediaItem &item, const EditFilterOptions &options);
    // The sound chain (volume); empty when the audio goes through unchanged.
    static QString audioChain(const IM_MediaItem &item);
    // The record's colour controls as the eq filter's values; the chain's colour step is the only
    // "eq" filter in it, so a player can change it live with a filter command targeting "eq".
    static EditColourValues colourValues(const tagEffectData &effect);
    // The output size an automatic (0x0) request resolves to: cropped, rotated source size.
    static QSize automaticOutputSize(const IM_MediaItem &item);
};
