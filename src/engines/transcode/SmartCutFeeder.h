#pragma once

#include "PipeFeeder.h"
#include "SmartCutInput.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Feeds the picture of a smart-cut trim (see SmartCutInput) to the worker as one H.264 stream in NUT,
// in start-code form with the parameter sets before each keyframe. On its thread it reads each
// section's packets group of pictures by group, from the keyframe at or before the section's start
// (reading again from further back where the container's seek lands after it):
//   - a group that starts with an IDR picture and decodes without the group before it, or follows a
//     copied one, is copied packet for packet, its times moved to the output's time line: all of it
//     when it lies inside the section, else its packets in decoding order up to the last that
//     completes the first frames shown before the section's end;
//   - the other frames inside the section are decoded (after the group before when they refer to
//     it) and encoded with libx264 at the stream's profile, level, entropy coding, pixel format,
//     size and time base, about the source's bits per frame, without B-frames and with
//     parameter-set ids of their own, so that the decoder tells the encoded pictures' parameters
//     from the copied ones'; their sequence parameter sets state the reordering of the copied
//     pictures, so that a decoder or a demuxer meeting them first makes room for it. Each encoded
//     run ends before the next copied group. The output's header holds both kinds of parameter sets.
// Every packet decodes the same delay before it shows, so that the decoding times never go back; a
// group that reorders its pictures further is encoded.
// The frames kept are those a cut of the same section by the worker would keep: presentation times
// in [start, start + length) on the file's time line. Each section's first frame is shown one frame
// time after the last frame of the section before, so that every frame of the output lasts as long
// as in the source, whatever the sections' bounds. The groups at the cuts are encoded a few at a
// time, each on a thread of its own, while the reading goes on; the output keeps its order.
// With a sound stream named in the input, its packets go along as they are (a second stream of the
// NUT), one after the other, each section's sound starting with its first frame and ending one frame
// after its last, within half a packet.
// An input that copies no picture (pictureCopied false) carries that sound alone, for a picture the
// worker encodes: each section is then the stretch of the picture the worker keeps.
//
// A stream whose parameters libx264 cannot match (a profile it does not make, interlaced pictures,
// lossless coding, or any other difference of its sequence parameter sets that the copied pictures
// depend on) has every frame of its sections encoded instead of copied, and the log says why; interlaced
// pictures are encoded interlaced, each in the field order it was decoded with.
class SmartCutFeeder : public PipeFeeder
{
public:
    // Null when no pipe could be made (error says why); the source is only opened by the thread.
    static std::unique_ptr<SmartCutFeeder> create(const SmartCutInput &input, QString *error = nullptr);
    ~SmartCutFeeder() override;

    // What the feeding did so far: source packets copied, frames encoded.
    std::int64_t copiedPackets() const { return m_copied.load(); }
    std::int64_t encodedFrames() const { return m_encoded.load(); }
    // Why nothing was copied (empty when the groups inside the sections were copied).
    QString fallbackReason() const;

protected:
    void feed() override;

private:
    friend class SmartCutRun;
    explicit SmartCutFeeder(const SmartCutInput &input);
    bool write(const std::uint8_t *data, std::size_t size);

    const SmartCutInput m_input;
    std::atomic<std::int64_t> m_copied {0};
    std::atomic<std::int64_t> m_encoded {0};
    mutable std::mutex m_reasonMutex;
    QString m_fallbackReason;
};
