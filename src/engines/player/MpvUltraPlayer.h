#pragma once

#include "ZQUltraPlayer.h"

#include <QHash>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

struct mpv_event;
class MpvClient;

// The engine player over one libmpv instance (MpvClient). The picture is drawn at the size of the
// view that shows it: in software into a QImage (renderFrame; works without a display) or, once a
// view attaches its OpenGL context, by OpenGL (renderOpenGL). The VR view is FFmpeg's v360 filter in
// mpv's video chain. Snapshots are mpv's own screenshots of the decoded picture.
class MpvUltraPlayer : public ZQUltraPlayer
{
    Q_OBJECT
public:
    struct Settings
    {
        QString audioOutput; // mpv's audio output ("null" in tests); empty: mpv's choice
    };

    explicit MpvUltraPlayer(const Settings &settings = {}, QObject *parent = nullptr);
    ~MpvUltraPlayer() override;

    bool isValid() const;

    void open(const QString &path, int programID, int playType, int sourceType, OpenHandler handler) override;
    void setAudioStreamID(int audioTrack) override;
    void setSubtitleStream(int subtitleTrack, const QString &file) override;
    void setVolume(int volume) override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void close() override;
    void seek(double seconds) override;
    void setSubtitleBottomMargin(double fraction) override;
    int playStatus() const override { return m_status; }
    bool seekabled() const override { return m_seekable; }
    double duration() const override { return m_duration; }
    double position() const override { return m_position; }
    bool videoEnabled() const override { return m_hasVideo; }
    QStringList innerSubtitles() const override { return m_subtitleNames; }
    bool captureImage2File(const QString &path) override;
    void setVRShowMode(int mode) override;
    void setVRRotateAngle(float xDegree, float yDegree, float zDegree) override;
    float getVRShowScale() const override { return m_vrScale; }
    void setVRShowScale(float scale) override;

    // What mpv loads for an open: a file as it is; a disc title (sourceType 3) through mpv's dvd://
    // input, whose titles count from 0 (programID is the disc's 1-based title number; -1 or 0 mpv's
    // choice), with the disc folder or image as the device.
    struct LoadTarget
    {
        QString url;
        QString dvdDevice; // empty for a file
    };
    static LoadTarget loadTarget(const QString &path, int programID, int sourceType);

    // The v360 chain for a VR mode and view (empty for the normal view); exposed for its tests.
    static QString vrFilter(int mode, float yaw, float pitch, float roll, float scale);

    // --- Rendering (main thread)
    // The newest frame drawn at size; null without a picture or while OpenGL renders.
    QImage renderFrame(const QSize &size);
    using GetProcAddress = void *(*)(void *context, const char *name);
    // Hands rendering to OpenGL (context current); an open file is reopened at its place so mpv draws
    // through the new context.
    bool attachOpenGL(GetProcAddress getProcAddress, void *context);
    void renderOpenGL(int framebufferObject, const QSize &size, bool flipY);
    void detachOpenGL();
    bool usesOpenGL() const;
    // Views that draw the frames tell the player they are there; without one the player draws each
    // frame itself into a small buffer, since mpv waits for a frame to be drawn before it goes on.
    void addView() { ++m_views; }
    void removeView() { --m_views; }
    // Where a new picture output takes the file up: where a view last showed it, or, while no view
    // has shown it yet, where the user asked it to start (time a late view missed is not skipped).
    double reopenPosition() const;
    void setOpenGLCurrentHook(std::function<bool()> makeCurrent);

    // mpv's own counters of frames dropped since the file opened: by the decoder and by the output.
    struct DroppedFrames
    {
        std::int64_t decoder = 0;
        std::int64_t output = 0;
    };
    DroppedFrames droppedFrames() const;

Q_SIGNALS:
    // mpv has a new frame for the view.
    void frameReady();
    // The first frame of the open file was drawn (after an open or a reopen).
    void firstFrameRendered();

private:
    void handleEvent(const mpv_event &event);
    void fileLoaded();
    void issueLoad(double start);
    void refreshPausedPicture();
    void applyVideoFilter();
    void reportLater(std::function<void(ZQUltraPlayerDelegate &)> report);

    std::unique_ptr<MpvClient> m_client;
    int m_status = StatusIdle;
    QString m_path;
    QString m_loadUrl;
    OpenHandler m_openHandler;
    bool m_loaded = false;
    bool m_infoReported = false;
    bool m_playWanted = false;
    bool m_startReportPending = false;
    bool m_seekPending = false;
    bool m_eof = false;
    bool m_firstFrameSeen = false;
    bool m_restarted = false;
    int m_views = 0;
    double m_position = 0;
    double m_askedStart = 0;
    bool m_viewShowedPicture = false;
    double m_duration = 0;
    bool m_seekable = false;
    bool m_hasVideo = false;
    QStringList m_subtitleNames;
    QString m_addedSubtitle;
    double m_subtitleMargin = 0;

    int m_vrMode = 0;
    float m_yaw = 0, m_pitch = 0, m_roll = 0, m_vrScale = 1;

    std::uint64_t m_nextSnapshot = 0;
    QHash<std::uint64_t, QString> m_snapshots;
};
