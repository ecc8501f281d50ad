#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class IM_MediaItem;
struct tagEffectData;

struct EditFilterOptions
{
    QSize outputSize; // empty or 0x0: the cropped, rotated source size
    bool preview = false; // for the preview player: no frame-rate/pixel-format steps, no subtitle burn-in when the
                          // player draws subtitles itself. The chain never has frame-rate or pixel-format
                          // steps; a preview chain always has the colour step, even at identity, so that
                          // the player can change it live.
    bool burnSubtitles = true; // include the external/burnt subtitle step

    // Write the fitting step even when the picture already has the output size (pieces that are
    // joined must all come out alike).
    bool alwaysFit = false;
    // When not empty, the subtitle step's filter (the conversion engine's own burn-in, which knows
    // the stream and the seek); it is used even when burnSubtitles is false.
    QString subtitleFilter;
    // Prefix of the link labels the watermark step uses, so that several chains can share one graph.
    QString linkPrefix = QStringLiteral("wm");
};

struct EditColourValues
{
    double brightness = 0, contrast = 1, saturation = 1;
}; // the eq filter's option values

// The one place that turns a media item's edit records into FFmpeg filter text, used by the
// conversion engine and by the preview player. The picture steps always come in this order:
// deinterlace, crop, rotation and flips, square pixels at the display shape, colour controls,
// automatic enhancement, the catalogue filter, fitting to the output size by the resize mode,
// watermark, subtitle burn-in.
//
// Paths and texts of the user enter the graph as escaped option values, never as graph text.
class EditFilterBuilder
{
public:
    // The colour controls' range; 0 leaves the picture as it is.
    static constexpr int kColourMin = -100;
    static constexpr int kColourMax = 100;

    // The picture chain for one input picture to one output picture (single-input, single-output
    // filter chain text, usable as ffmpeg -vf and as mpv's lavfi=[...]). Empty when nothing to do.
    // With a watermark picture the chain is a small graph ("...[a];movie=...[b];[a][b]overlay...")
    // whose only open pads are its first input and its last output.
    static QString videoChain(const IM_MediaItem &item, const EditFilterOptions &options);
    // The sound chain (volume); empty when the audio goes through unchanged.
    static QString audioChain(const IM_MediaItem &item);
    // The record's colour controls as the eq filter's values; the chain's colour step is the only
    // "eq" filter in it, so a player can change it live with a filter command targeting "eq".
    static EditColourValues colourValues(const tagEffectData &effect);
    // The output size an automatic (0x0) request resolves to: the cropped, rotated source as it is
    // shown, in square pixels (a source whose pixels are not square is stretched to its display size).
    static QSize automaticOutputSize(const IM_MediaItem &item);

    // Where the edited picture lands in an output frame of the given size, by the item's resize mode:
    // the whole frame, or the part inside the bars. The watermark's place is kept in fractions of
    // this area and its text size in pixels of the edited picture at its own size
    // (automaticOutputSize), so that a frame of another size or shape (the preview's, the
    // output's) shows the watermark at the same place and size on the picture.
    static QRect pictureArea(const IM_MediaItem &item, const QSize &frame);
    // The watermark text's size in pixels of a frame of the given size.
    static int watermarkTextPixels(const IM_MediaItem &item, const QSize &frame);

    // The crop rectangle as it is applied: inside the picture, even-sized where the picture allows;
    // the whole picture when the item is not cropped.
    static QRect effectiveCrop(const IM_MediaItem &item);

    // The subtitles filter drawing a subtitle file (or the stream at streamPosition among the
    // file's subtitle streams, -1 for the first), with its text encoding and style overrides.
    static QString subtitlesFilter(const QString &file, const QString &encoding, int streamPosition,
                                   const QString &forceStyle);
    // The external subtitle record's style as the subtitles filter's style overrides.
    static QString externalSubtitleStyle(const IM_MediaItem &item);

    // A value inside a filter graph given as one argument: escaped for the filter's option parser
    // (':' separates options) and then for the graph parser (',' ';' '[' ']' separate filters and
    // links); quotes and backslashes are special to both, and so is white space at either end.
    static QString filterGraphValue(const QString &value);
};
