#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class ZQUltraPlayerDelegate;

// The engine player: plain playback of one file at a time, with its audio and subtitle tracks, a
// volume, seeking, snapshots and the VR view, reporting to a delegate (ZQUltraPlayerDelegate).
//
// Opening: open() starts loading a file and returns at once. The open handler runs once the file is
// open, before any report of it; it is dropped when a newer open() or close() came first, so a late
// result never acts for a file that is no longer wanted. play() may be called in the handler or later.
//
// Tracks: audio and embedded subtitle tracks are counted from 0 in the file's order of tracks of that
// kind (-1 none).
//
// Threads: main thread only; reports come on the main thread (see ZQUltraPlayerDelegate).
class ZQUltraPlayer : public QObject
{
    Q_OBJECT
public:
    // playStatus() values.
    enum PlayStatus {
        StatusIdle = 0, // nothing opened
        StatusOpening = 1,
        StatusOpened = 2, // open, not yet playing
        StatusPlaying = 3,
        StatusPaused = 4,
        StatusStopped = 5, // stopped by stop() or at the end of the media
        StatusClosed = 6,
    };
    // open() play types.
    enum PlayType { PlayLocal = 1, PlayCast = 4 };

    using OpenHandler = std::function<void()>;

    explicit ZQUltraPlayer(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // Not owned; the delegate must outlive the player or be cleared first.
    void setDelegate(ZQUltraPlayerDelegate *delegate) { m_delegate = delegate; }
    ZQUltraPlayerDelegate *delegate() const { return m_delegate; }

    // programID: the programme of a multi-programme source (-1 the default). sourceType: 1 a file, 3 a
    // disc title. playType: PlayLocal, or PlayCast with a device given by setHostWnd() in the handler.
    virtual void open(const QString &path, int programID, int playType, int sourceType, OpenHandler handler) = 0;
    // The cast device's handle (an empty value plays locally).
    virtual void setHostWnd(const QVariant &deviceHandle) { (void)deviceHandle; }
    virtual void setAudioStreamID(int audioTrack) = 0;
    // subtitleTrack -1 with a file: that external file; -1 without a file: no subtitle.
    virtual void setSubtitleStream(int subtitleTrack, const QString &file) = 0;
    // Where the engine may keep temporary data.
    virtual void setBufferFilePath(const QString &folder) { (void)folder; }

    // 0 to 100.
    virtual void setVolume(int volume) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    virtual void seek(double seconds) = 0;

    virtual int playStatus() const = 0;
    virtual bool seekabled() const = 0;
    virtual double duration() const = 0;
    virtual double position() const = 0;
    // Whether the open file has a picture (false until the stream information is known).
    virtual bool videoEnabled() const = 0;
    // Names of the file's embedded subtitle tracks, in order.
    virtual QStringList innerSubtitles() const = 0;

    // Writes the picture now shown to path (JPEG); false when there is none. The file is written in
    // the background; snapshotWritten tells when it is done.
    virtual bool captureImage2File(const QString &path) = 0;

    // Keeps subtitles this fraction of the picture's height above its bottom edge (0 their own place),
    // for a control bar laid over the picture.
    virtual void setSubtitleBottomMargin(double fraction) { (void)fraction; }

    // --- VR view. mode 0 normal, 1 360, 2 left-right, 3 360 left-right, 4 top-bottom, 5 360
    // top-bottom; a 3D picture shows one eye, a 360 picture a window into the sphere.
    virtual void setVRShowMode(int mode) = 0;
    // The window's direction in degrees (360 modes).
    virtual void setVRRotateAngle(float xDegree, float yDegree, float zDegree) = 0;
    // The window's zoom (0.2 to 1.2, 1 the default field of view).
    virtual float getVRShowScale() const = 0;
    virtual void setVRShowScale(float scale) = 0;

Q_SIGNALS:
    // A snapshot asked for with captureImage2File was written (ok) or could not be.
    void snapshotWritten(const QString &path, bool ok);

private:
    ZQUltraPlayerDelegate *m_delegate = nullptr;
};
