#pragma once

#include "FormatItem.h"
#include "tagEncodeParamEx.h"

#include <cstdint>
#include <functional>

class IM_MediaItem;
struct ZQStreamInfo;

// The stream-copy decision, made the same way for the conversion list, the convert-after-download
// queue, the video compressor and the VR converter: which of an item's streams go into the output
// unchanged, and the item's record fitted to the source for the rest.
//
// The decision writes the item's probe record (its video-copy and audio-copy flags) and the item's
// encoding record. The fitting of the automatic fields comes from outside (the parameter rules of
// the output format); without it the engine's own fitting is used, which takes the source's values
// and checks them against the encoders.
class LosslessDecision
{
public:
    struct Hooks
    {
        // Re-fits the item's record: the fields whose bit is set in the mask follow the source and
        // the format's rules. Default: engineAutoAdjust.
        std::function<void(IM_MediaItem &item, std::uint32_t mask)> autoAdjust;
        // Whether the item's edits rule out a copy. Default: isAffectLossless.
        std::function<bool(const IM_MediaItem &item)> isAffectLossless;
    };

    // The decision for the item's output format. FourCC matching (a copy of any codec the format's
    // encoder lists hold) applies only to a "same as source" format, which names no codec of its
    // own; a format named by its codec copies only streams of that codec. Returns YES when the video stream is copied
    // (and the item does not keep several tracks); the copy flags say what is copied:
    //   1. both copy flags cleared; edits that rule out a copy go to step 4;
    //   2. a candidate record P = the item's record with its automatic fields (mask & 126) taken from
    //      the source as stored, within the format's picture limits (fitFormatLimits); the loss check
    //      (IM_ReadLossParams) with the format's encoder lists, its lower-case device id and the matching flag says
    //      which streams may be copied, each stream by the same test (its codec, the container and the asked values),
    //      never by the other's; P's frame rate is snapped to the NTSC rates; the parameter check runs on P;
    //   3. video copied when allowed, accepted by the check and the format is no VR format: P's video
    //      half goes into the item; audio likewise with P's audio half;
    //   4. an Apple TV format with a source of 6 or more channels copies nothing and encodes "EAAC";
    //   5. with the video copied: when the audio is not, the audio fields are fitted (mask & 112)
    //      and checked; YES unless the item keeps several tracks;
    //   6. otherwise the record is fitted (mask & 126) and checked (when at most 60 fps and
    //      1920x1088); NO.
    // Each fitting is followed by fitFormatLimits.
    static bool isMediaItemLossless(IM_MediaItem &item, const FormatItemPtr &format, bool useAutoMatchFourCC,
                                    const Hooks &hooks = {});
    // The same with the item's format looked up in the shared catalogue.
    static bool isMediaItemLossless(IM_MediaItem &item, bool useAutoMatchFourCC, const Hooks &hooks = {});

    // YES when anything about the item rules out a stream copy: a source that must not be copied, a
    // rotated source, editor edits, a burnt-in or external subtitle, an output size chosen in the
    // editor, trimming, picture or audio effects, a crop, a rotation or flip, a replaced audio track,
    // a watermark. Otherwise the record's 2D-to-3D request.
    static bool isAffectLossless(const IM_MediaItem &item);
    // The same without the trim: what rules out a copy of the stretches a trim keeps.
    static bool isAffectLosslessApartFromTrim(const IM_MediaItem &item);

    // Which streams the decision would copy if the item were not trimmed: the whole groups of
    // pictures inside the trim's sections may then be copied (see SmartCutFeeder), and the sound
    // packet by packet. Writes nothing.
    struct TrimCopies
    {
        bool video = false;
        bool audio = false;
    };
    static TrimCopies copiesApartFromTrim(const IM_MediaItem &item, const FormatItemPtr &format,
                                          bool useAutoMatchFourCC = true);

    // A copy of the item's record whose fields named by the mask follow the source: frame rate (4),
    // size (2), video bit rate (8), sample rate (16), channels (32), audio bit rate (64). With
    // lossLess the size and frame rate are the stored ones (what a stream copy keeps).
    static tagEncodeParamEx encParamByHandledAutoMask(const IM_MediaItem &item, std::uint32_t mask,
                                                      bool lossLess = false);
    static void applySourceValues(tagEncodeParamEx &param, const IM_MediaItem &item, std::uint32_t mask, bool lossLess);

    // The engine's fitting: source values for the masked fields, then the parameter check.
    static void engineAutoAdjust(IM_MediaItem &item, std::uint32_t mask);

    // A catalogue format's fixed values are limits, not targets. Where the record still holds the
    // format's own value (a user's choice, a custom format or an editor size is left alone):
    //   - its size is a box the source is fitted into, keeping the source's shape and never
    //     enlarging it (either orientation fits: a portrait source may use the box's long side for
    //     its height); even dimensions;
    //   - its video bit rate is the budget of the full box at 30 fps, scaled to the output's pixels
    //     and frame rate (bitrateScale) and never above the source stream's own rate, unless that
    //     is below the least rate the output's codec needs for its picture (leastVideoBitrate);
    //   - its audio bit rate is for its channel count (stereo): more channels get as much per channel.
    // A half that is copied is not touched.
    static void fitFormatLimits(tagEncodeParamEx &record, const IM_MediaItem &item, const FormatItem &format);

    // How a bit rate budget grows from a base picture to another one: less than in proportion to the
    // pixels (larger pictures compress better) and to the frame rate (frames close in time differ
    // less). 1080p60 gets about 1.5 times the budget of 1080p30, 720p30 about 0.54 of it.
    static double bitrateScale(double pixels, double basePixels, double frameRate, double baseFrameRate);

    // The least video bit rate at which the record's codec keeps a usable picture of the record's
    // size and frame rate; 0 for a codec without rate control.
    static double leastVideoBitrate(const tagEncodeParamEx &record);

    // NTSC-style rates measured a little off move to their exact values (24000/1001, 30000/1001,
    // 15000/1001, 60000/1001 cut to eight decimals); other rates are returned unchanged.
    static double snapFrameRate(double rate);

    // The source streams the conversion uses: the item's selected video and audio streams (the
    // first of the kind when the selection names none); null when the item has none.
    static const ZQStreamInfo *selectedVideoStream(const IM_MediaItem &item);
    static const ZQStreamInfo *selectedAudioStream(const IM_MediaItem &item);

private:
    // Step 4's case: an Apple TV format and a source of 6 or more channels.
    static bool surroundForAppleTV(const IM_MediaItem &item, const FormatItemPtr &format);
    // Steps 2 and 3 for an item none of whose edits rule out a copy: the candidate record, and which
    // streams it copies (IM_ReadLossParams::VideoCopy, AudioCopy).
    static int copyCheck(const IM_MediaItem &item, const FormatItemPtr &format, bool useAutoMatchFourCC,
                         tagEncodeParamEx &candidate);
};
