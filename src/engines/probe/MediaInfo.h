#pragma once

#include "EditRecords.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// The encoding-parameter record of the conversion engine. Its definition belongs to the conversion
// engine; this layer only stores the bytes (MediaInfo::kEncodeParamSize of them, 8-aligned), so the
// engine's header must state
//     static_assert(sizeof(tagEncodeParamEx) == MediaInfo::kEncodeParamSize);
//     static_assert(alignof(tagEncodeParamEx) <= MediaInfo::kEncodeParamAlign);
// and the record must be trivially copyable (it is copied with a byte copy).
struct tagEncodeParamEx;

// The probe record of a media item: what the prober found, the choices the app writes for the
// conversion engine (selected streams, track flags, copy flags, VR), the edit records and the item's
// encoding-parameter record. Copying a MediaInfo copies all of it; an item made from a copied record
// (`IM_MediaItem(const MediaInfo &, int)`) therefore carries the same edits and parameters.
//
// Only this process reads the record, so it is a typed struct rather than a byte layout, but it keeps
// the capacities of the original layout: kMaxAudioStreams audio tracks, kMaxSubtitleStreams
// embedded subtitle streams, kMaxExternalSubtitles external subtitle entries, paths of at most
// kMaxPathLength characters and languages of at most kMaxLanguageLength characters. Every bounded
// setter returns false and changes nothing when a value does not fit or an index is out of range;
// nothing can overflow.
class MediaInfo
{
public:
    static constexpr int kMaxAudioStreams = 59;
    static constexpr int kMaxSubtitleStreams = 60;
    static constexpr int kMaxExternalSubtitles = 10;
    static constexpr int kMaxPathLength = 1023; // characters (a 1024-unit wide field with its terminator)
    static constexpr int kMaxLanguageLength = 9; // characters (a 10-unit wide field with its terminator)
    static constexpr std::size_t kEncodeParamSize = 70576;
    static constexpr std::size_t kEncodeParamAlign = 8;

    struct AudioStream
    {
        int streamId = -1;
        QString language;
        bool selected = false;
    };
    struct SubtitleStream
    {
        int programId = -1;
        int streamId = -1;
        std::uint32_t fourCC = 0;
        QString language;
        bool selected = false;
    };
    struct ExternalSubtitle
    {
        QString path;
        int programId = -1;
        int streamId = -1;
        std::uint32_t fourCC = 0;
        QString language;
        bool selected = false;
    };

    MediaInfo();

    // --- what the prober found (the source) ---
    int programId = 0;
    double mediaLength = 0; // seconds
    std::int64_t overallBitrate = 0; // bits per second
    int videoIndicator = 0; // number of video streams; below 1 means no video
    int width = 0; // display size of the current video stream (rotation applied)
    int height = 0;
    double frameRate = 0;
    int copyWidth = 0; // the same stream as stored: what a stream copy keeps
    int copyHeight = 0;
    double copyFrameRate = 0;
    int rotation = 0; // clockwise degrees: 0, 90, 180, 270
    int sampleRate = 0; // of the current audio stream
    int channels = 0;

    // --- selections and flags the app writes ---
    int currentVideoStreamId = -1;
    int currentAudioStreamId = -1;
    int currentSubtitleStreamId = -1;
    bool multiTrack = false; // several audio tracks or subtitles are kept
    bool keepAllSubtitles = false;
    bool exportSubtitles = false; // subtitles also written as files beside the output
    bool videoCopied = false; // the conversion copies the video stream
    bool audioCopied = false; // the conversion copies the audio stream
    bool canTryLossless = true; // false: never try a stream copy for this source
    int editCounter = 0; // edits made in the editor (above 0 rules out a stream copy)
    int editedOutputWidth = 0; // output size chosen in the editor, 0 when none
    int editedOutputHeight = 0;
    bool keepOriginalAudio = true; // false: the audio is replaced by replacementAudioPath()
    int vrProjection = 0; // 0 (none), 180 (half sphere) or 360
    int vrStereoLayout = 0; // 0 none, 1 left-right, 2 top-bottom
    int vrModeForPlayer = 0;
    int vrProjectForPlayer = 0;
    int imageResizeMode = 1; // 0 full screen, 1 original, 2 16:9, 3 4:3, 4 letterbox, 5 pan&scan

    // --- edit records (see EditRecords.h) ---
    tagEffectData effect {};
    tagRECT cropRect {};
    tagRotationData rotationData {};
    tagWatermarkEffect watermark {};
    tagExternalSubtitle externalSubtitle {};

    // --- bounded texts ---
    const QString &sourcePath() const { return m_sourcePath; }
    bool setSourcePath(const QString &path);
    const QString &replacementAudioPath() const { return m_replacementAudioPath; }
    bool setReplacementAudioPath(const QString &path);

    // --- audio tracks: entries 0 .. kMaxAudioStreams - 1, of which audioStreamCount() are used ---
    int audioStreamCount() const { return m_audioCount; }
    bool setAudioStreamCount(int count);
    const AudioStream &audioStream(int index) const; // an empty entry for an index out of range
    bool setAudioStream(int index, const AudioStream &stream);
    bool setAudioStreamLanguage(int index, const QString &language);
    bool setAudioStreamSelected(int index, bool selected);
    // Appends a track (count + 1); false when full.
    bool appendAudioStream(const AudioStream &stream);

    // --- embedded subtitle streams ---
    int subtitleStreamCount() const { return m_subtitleCount; }
    bool setSubtitleStreamCount(int count);
    const SubtitleStream &subtitleStream(int index) const;
    bool setSubtitleStream(int index, const SubtitleStream &stream);
    bool setSubtitleStreamLanguage(int index, const QString &language);
    bool setSubtitleStreamSelected(int index, bool selected);
    bool appendSubtitleStream(const SubtitleStream &stream);

    // --- external subtitle entries (entries may be written before the count includes them) ---
    int externalSubtitleCount() const { return m_externalCount; }
    bool setExternalSubtitleCount(int count);
    const ExternalSubtitle &externalSubtitleEntry(int index) const;
    bool setExternalSubtitleEntry(int index, const ExternalSubtitle &entry);
    bool setExternalSubtitlePath(int index, const QString &path);
    bool setExternalSubtitleLanguage(int index, const QString &language);
    bool setExternalSubtitleSelected(int index, bool selected);

    // --- the encoding-parameter record (opaque here, typed by the conversion engine) ---
    tagEncodeParamEx *encodeParam() { return reinterpret_cast<tagEncodeParamEx *>(m_encodeParam); }
    const tagEncodeParamEx *encodeParam() const { return reinterpret_cast<const tagEncodeParamEx *>(m_encodeParam); }
    std::byte *encodeParamBytes() { return m_encodeParam; }
    const std::byte *encodeParamBytes() const { return m_encodeParam; }
    // Copies a whole record in; nullptr clears the record to zero bytes ("no parameters").
    void setEncodeParam(const tagEncodeParamEx *param);
    // True when the record holds any non-zero byte.
    bool hasEncodeParam() const;

private:
    QString m_sourcePath;
    QString m_replacementAudioPath;
    int m_audioCount = 0;
    int m_subtitleCount = 0;
    int m_externalCount = 0;
    std::array<AudioStream, kMaxAudioStreams> m_audio;
    std::array<SubtitleStream, kMaxSubtitleStreams> m_subtitles;
    std::array<ExternalSubtitle, kMaxExternalSubtitles> m_external;
    alignas(kEncodeParamAlign) std::byte m_encodeParam[kEncodeParamSize] {};
};
