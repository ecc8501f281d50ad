#pragma once

#include "IM_EffectPlayer.h"
#include "TrimTimeline.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

struct mpv_event;
class MpvClient;

// The effect player over one libmpv instance.
//
// Pictures: one filter graph splits the decoded picture, applies the item's edit chain to one branch
// and, when there is a source view, stacks the untouched picture to its right, so both previews come
// from one decoded frame and stay in step. Both halves are rendered at one box size (the output
// picture fitted into Settings::maxPictureSize); a view draws its half at its picture's aspect ratio.
// Brightness, contrast and saturation reach a playing graph as filter commands; other edits rebuild
// the graph (mpv re-filters the shown frame when paused).
//
// Rendering: through the software render API into currentFrame() by default (works without a
// display); a view with an OpenGL context can take over with attachOpenGL(). Rendering and every call
// happen on the main thread; mpv's own threads only wake the main thread, which drains mpv's events
// there. No call waits for mpv except the destructor, which shuts the instance down.
//
// Trims: in trims play mode with trim sections the item plays as an mpv edit list of its sections, so
// mpv's time is the virtual time; otherwise mpv plays the file on the file's own clock, and its time is
// the real time moved by the file's start. A file that mpv can only seek by guessing from its
// timestamps (MPEG program and transport streams) cannot start a section of an edit list on its first
// frame: the edit list reads a section from the demuxer's landing at its start, past the key frame
// before it (when an earlier section comes before it, or when key frames lie further apart than a few
// frames, the section then shows nothing up to the next key frame). Such a file plays as itself, one
// section at a time, ending each where its section ends (see Line), so that each section's first
// picture comes from an exact seek.
//
// Seeks: an exact seek shows the first frame at or after the time asked for, the frame a trim section
// starting there begins with. mpv seeks the demuxer first and decodes on to the time; a demuxer that
// lands past the key frame before the time (guessing again) leaves mpv nothing but a later frame. The
// landing of each exact seek is checked, and one that came out late on a key picture is sought again
// with the demuxer sent further back, doubling the lead until the key frame before the time is read
// (the lead that first got there then stays for the file); one late on another picture found a gap in
// the source. A seek whose try drew no picture found no frame, and is sought from further back too.
class MpvEffectPlayer : public IM_EffectPlayer
{
    Q_OBJECT
public:
    struct Settings
    {
        QString audioOutput; // mpv's audio output ("null" in tests); empty: mpv's choice
        QSize maxPictureSize {960, 540}; // the largest size a picture is rendered at
    };

    // Where the pictures sit in a rendered frame.
    struct FrameLayout
    {
        QSize frameSize;
        QRect outputPart;
        QRect sourcePart; // empty without a source view
    };

    MpvEffectPlayer(const QSize &outputViewSize, const QSize &sourceViewSize, const Settings &settings,
                    QObject *parent = nullptr);
    ~MpvEffectPlayer() override;

    // False when libmpv could not be started (logged); the player then plays nothing.
    bool isValid() const;

    void setRepeatPlayMode(bool repeat) override;
    void setSilentMode(bool silent) override;
    void setMediaItem(IM_MediaItemPtr item) override;
    void setDecodeVideo(bool decodeVideo, bool decodeAudio) override;
    void setTrimsPlayMode(bool trims) override;
    void updateTrimsInfo() override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    bool isPlay() const override { return m_state == State::Playing; }
    bool isStop() const override { return m_state == State::Stopped; }
    bool isPause() const override { return m_state == State::Paused; }
    void forward() override;
    void backwark() override;
    void setSeeking(bool seeking) override { m_seeking = seeking; }
    void seekVirtualPlayTime(double seconds) override;
    void seekRealPlayTime(double seconds) override;
    // A seek is on its way: it has not yet landed on its picture.
    bool isLanding() const { return m_seekInFlight; }
    // How many times, since the player was made, a seek was sent again from further back because its
    // landing found no frame or came out early or late.
    int seeksSentAgain() const { return m_seeksSentAgain; }
    // How far (seconds) before a seek's time the demuxer is sent for the file shown, as its seeks
    // needed so far.
    double demuxerLead() const { return m_demuxerLead; }
    double virtualProgressTime() const override;
    double realProgressTime() const override;
    double virtualLength() const override { return m_timeline.virtualLength(); }
    double length() const override;
    bool changedAudioFile(const QString &path) override;
    void clearAudioFile() override;
    bool snapToFile(const QString &path, int format) override;

    // --- Rendering
    FrameLayout frameLayout() const;
    // The newest software-rendered frame (null before the first one or while OpenGL renders).
    QImage currentFrame() const { return m_frame; }
    // Hands rendering to OpenGL: call with the context current; getProcAddress resolves GL functions.
    // A shown item is reloaded at its place so mpv draws through the new context.
    using GetProcAddress = void *(*)(void *context, const char *name);
    bool attachOpenGL(GetProcAddress getProcAddress, void *context);
    // Draws the newest frame into the framebuffer object (0 the default one) of the current context.
    void renderOpenGL(int framebufferObject, const QSize &size, bool flipY);
    // Back to software rendering; call with the OpenGL context current.
    void detachOpenGL();
    bool usesOpenGL() const;
    // Makes the OpenGL context mpv renders with current, so mpv can free its objects when the player
    // goes away first. Set by the OpenGL renderer.
    void setOpenGLCurrentHook(std::function<bool()> makeCurrent);

    // The filter graph given to mpv (empty: none).
    QString videoFilterGraph() const { return m_appliedGraph; }

Q_SIGNALS:
    // A new frame is ready: in currentFrame(), or for renderOpenGL().
    void frameChanged();
    // setMediaItem() showed another item (or none).
    void mediaItemChanged();
    // A snapshot file was written (ok) or could not be.
    void snapshotWritten(const QString &path, bool ok);

protected:
    void applyEdit(Edit edit) override;

private:
    enum class State { Stopped, Playing, Paused };
    // What mpv plays: the file (its time the real time), an edit list of the sections (its time the
    // virtual time) or the file a section at a time (its time the real time; m_span plays, and while
    // it does mpv's end is set to its end).
    enum class Line { File, EditList, Sections };
    void handleEvent(const mpv_event &event);
    void onRenderUpdate(bool newFrame);
    void renderSoftware();

    void command(const QStringList &args, std::uint64_t reply = 0);
    void setProperty(const char *name, const QString &value);
    void loadCurrentItem(double realStart);
    Line currentLine() const;
    void applyLoop();
    void enterSpan(int span);
    void applySpanEnd();
    void seekLineStart();
    bool playNextSpan();
    void seekMpv(double mpvTime);
    void sendSeek(double mpvTime);
    void seekRestarted();
    void seekStalled();
    void playStalled();
    void checkLanding(double landed);
    bool seekFromFurtherBack();
    void finishSeek(double landed);
    void takeEof(bool eof);
    void setDemuxerLead(double seconds);
    double stampRounding() const; // seconds a frame's stamp may be off its true time
    double frameLength() const; // seconds, from the item's frame rate
    void step(const QString &stepCommand);
    void setPaused(bool paused);
    void maybeReportStart();
    void addReplacementAudio();
    void finishAudioLoad(const QString &error);
    void applyAudioDelay();
    // The item's real time on mpv's clock for the file (see m_clockStart), and back.
    double mpvFromReal(double real) const { return real + m_clockStart; }
    double realFromMpv(double mpvTime) const { return mpvTime - m_clockStart; }

    QString buildGraph() const;
    void pushVideoFilter(bool force = false);
    void sendColourCommands();
    void applyVolume();
    void takeSnapshot(const mpv_event &event);

    Settings m_settings;
    std::unique_ptr<MpvClient> m_client;
    QImage m_frame;
    bool m_frameSeen = false; // mpv has shown a frame of the current load

    TrimTimeline m_timeline;
    Line m_line = Line::File;
    int m_span = 0;
    bool m_repeat = false;
    bool m_decodeVideo = true;
    bool m_decodeAudio = true;
    State m_state = State::Stopped;
    bool m_seeking = false;

    // What mpv reported for the current load.
    bool m_fileLoaded = false;
    bool m_restarted = false;
    bool m_mpvPaused = true;
    bool m_eof = false;
    bool m_startPending = false;
    bool m_seekInFlight = false;
    // Frame steps asked for while a seek runs: mpv would take the seek's own first frame as the step.
    QStringList m_stepsAfterSeek;
    // The newest seek: mpv answers each seek request, then starts the seek it holds (an event), then
    // restarts playback; a restart before the newest request was answered and started is an earlier one's.
    std::uint64_t m_seekSerial = 0;
    int m_seeksUnanswered = 0;
    bool m_seekStarted = false;
    // The time of the newest seek sent, and the wait for its landing. mpv can stall in a seek it has
    // started: when a sound packet it cannot decode comes just before the end of the file (a section
    // near the end of a program stream, sought on a busy machine), it shows the picture and then
    // sleeps without taking the sound's end, and the playback never restarts. The next request wakes
    // it: a seek that has not landed within the wait first gets a read that wakes mpv, then is sent
    // again (the wait doubling each time).
    double m_seekTime = 0;
    bool m_seekWoken = false;
    QTimer m_seekWatch;
    // Checks now and then that playing moves on (see playStalled).
    QTimer m_playWatch;
    double m_playWatchTime = -1;
    // The exact seek whose landing is checked (-1: none), the landing of its try before, the lead of
    // the first try that landed where its newest try did, the lead the file had before it, the kind
    // of picture its try landed on ("I", "P", "B"; empty when mpv did not tell), and whether mpv drew
    // anything since it started the try.
    double m_landingTarget = -1;
    double m_previousLanding = -1;
    double m_landingLead = 0;
    double m_leadBeforeSeek = 0;
    QString m_landingPicture;
    bool m_landingDrawn = false;
    bool m_landingNewFrame = false;
    int m_seeksSentAgain = 0;
    // How far before a seek's time mpv seeks the demuxer, learnt for the file m_leadPath.
    double m_demuxerLead = 0;
    QString m_leadPath;
    double m_timePos = 0; // mpv's time
    double m_pendingSeek = -1;
    // Where the item's real time line starts on mpv's clock when it plays the file itself (not an
    // edit list): the file's start, or 0 where mpv moves the start to 0 itself.
    double m_clockStart = 0;

    QString m_appliedGraph;
    bool m_graphStacked = false;
    bool m_graphStale = false;

    QString m_audioFile;
    bool m_audioLoadPending = false;
    bool m_externalAudioAdded = false;

    std::uint64_t m_nextSnapshot = 0;
    QHash<std::uint64_t, QString> m_snapshots;
};
