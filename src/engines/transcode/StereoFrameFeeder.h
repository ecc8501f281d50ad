#pragma once

#include "PipeFeeder.h"
#include "StereoInput.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

// Feeds the picture of a 2D-to-3D conversion to the worker (see PipeFeeder): on its thread it decodes
// the source's video stream over the stretch the output keeps, brings each frame to the output's
// picture through the input's filters (at the output's frame rate, and squeezed to one eye's size
// for the side-by-side and top-and-bottom layouts), has libTriDepth make the two views, lays them
// out (StereoLayout) and writes the frame as raw I420 of the output's size.
//
// The pictures come out in step with the source: the first frame is given to the 3D engine twice, so
// that from then on each frame put in gives its own stereo picture back. Anything that goes wrong
// (the source cannot be decoded, the engine refuses a frame) is the feeder's error: the pipe is closed
// early, and the task must fail rather than keep the shorter picture.
class StereoFrameFeeder : public PipeFeeder
{
public:
    // Null when no pipe could be made (error says why); the source is only opened by the thread.
    static std::unique_ptr<StereoFrameFeeder> create(const StereoInput &input, QString *error = nullptr);
    ~StereoFrameFeeder() override;

    // Stereo frames written to the pipe so far.
    std::int64_t framesWritten() const { return m_frames.load(); }

    // Feeders in existence; each one joins its thread before it goes.
    static int instanceCount();
    // Tests: the feeding fails once this many frames have been written (a negative count: never).
    static void setFailAfterFramesForTesting(int frames);

protected:
    void feed() override;

private:
    explicit StereoFrameFeeder(const StereoInput &input);

    const StereoInput m_input;
    std::atomic<std::int64_t> m_frames {0};
};
