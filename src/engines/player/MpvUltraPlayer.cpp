/*
 * Plays a file or disc title through one MpvClient and reports to a delegate. open() resets the
 * state and issues a load; the file-loaded event then runs fileLoaded(), which reads duration and
 * tracks, calls the open handler and starts playback if play() came early. Transport methods check
 * and change m_status, send mpv a command or property and return, while results come back through
 * handleEvent(). Attaching an OpenGL context loads the same file again at its place, so the load
 * flags are kept apart from m_status, which survives the reload.
 */
#include "MpvUltraPlayer.h"

#include "IM_Logger.h"
#include "MpvClient.h"
#include "ZQUltraPlayerDelegate.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// These ids travel with each observed property and come back as reply_userdata, which is how
// handleEvent() tells the properties apart.
enum UltraProperty : std::uint64_t { UltraTimePos = 1, UltraEof, UltraDuration, UltraSeekable };

// Snapshot requests are numbered from here upwards, and command replies with a smaller id are
// ignored.
constexpr std::uint64_t kUltraSnapshotBase = 1000;

// Looks a key up by linear search. The result points into the map itself, so it must not be used
// after the node's contents are freed. It is null when the node is not a map or lacks the key.
const mpv_node *ultraNodeValue(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i) {
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    }
    return nullptr;
}

QString ultraNodeString(const mpv_node &map, const char *key)
{
    const mpv_node *value = ultraNodeValue(map, key);
    return value && value->format == MPV_FORMAT_STRING ? QString::fromUtf8(value->u.string) : QString();
}

} // namespace

MpvUltraPlayer::MpvUltraPlayer(const Settings &settings, QObject *parent)
    : ZQUltraPlayer(parent)
{
    m_client = std::make_unique<MpvClient>(MpvClient::Options {{"ao", settings.audioOutput.toUtf8()},
                                                               {"keepaspect", "yes"},
                                                               {"audio-display", "no"},
                                                               {"screenshot-jpeg-quality", "90"}},
                                           QStringLiteral("MpvUltraPlayer"));
    // Without a working client no property is observed and no handler is set, so no events or
    // frames reach this object.
    if (!m_client->isValid())
        return;
    m_client->observe(UltraTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    m_client->observe(UltraEof, "eof-reached", MPV_FORMAT_FLAG);
    m_client->observe(UltraDuration, "duration", MPV_FORMAT_DOUBLE);
    m_client->observe(UltraSeekable, "seekable", MPV_FORMAT_FLAG);
    m_client->setEventHandler([this](const mpv_event &event) { handleEvent(event); });
    m_client->setFrameHandler([this](bool newFrame) {
        if (!newFrame && !m_firstFrameSeen)
            return; // nothing shown yet
        // With no view and no OpenGL, the frame is still rendered, at 16x16, and the image is
        // dropped. The signals below are sent in that case too.
        if (m_views == 0 && !m_client->usesOpenGL())
            m_client->renderSoftware(QSize(16, 16));
        // The first frame is announced once per load. Requiring m_loaded keeps a frame drawn
        // before the new file has loaded from being taken for its first one.
        if (!m_firstFrameSeen && m_loaded) {
            m_firstFrameSeen = true;
            Q_EMIT firstFrameRendered();
        }
        Q_EMIT frameReady();
    });
}

MpvUltraPlayer::~MpvUltraPlayer() = default;

bool MpvUltraPlayer::isValid() const
{
    return m_client->isValid();
}

// Calls the delegate from the event loop, after the calling transport method has returned, so a
// delegate that calls back into the player does not re-enter that method. The delegate is looked
// up when the timer fires, so one that was replaced or cleared in between is respected.
void MpvUltraPlayer::reportLater(std::function<void(ZQUltraPlayerDelegate &)> report)
{
    QPointer<MpvUltraPlayer> self(this);
    QTimer::singleShot(0, this, [self, report = std::move(report)] {
        if (self && self->delegate())
            report(*self->delegate());
    });
}

// ---------------------------------------------------------------------------------------------------
// Opening

void MpvUltraPlayer::open(const QString &path, int programID, int playType, int sourceType, OpenHandler handler)
{
    IM_Logger::info(QStringLiteral("MpvUltraPlayer: open %1 program %2 type %3 source %4")
                        .arg(path)
                        .arg(programID)
                        .arg(playType)
                        .arg(sourceType));
    m_path = path;
    m_openHandler = std::move(handler);
    m_status = StatusOpening;
    m_loaded = false;
    m_infoReported = false;
    m_playWanted = false;
    m_startReportPending = false;
    m_seekPending = false;
    m_eof = false;
    m_firstFrameSeen = false;
    m_position = 0;
    m_askedStart = 0;
    m_viewShowedPicture = false;
    m_duration = 0;
    m_seekable = false;
    m_hasVideo = false;
    m_subtitleNames.clear();
    m_addedSubtitle.clear();
    // The file is loaded paused; play() or, after a reload, fileLoaded() lifts the pause. Audio
    // and subtitle choices go back to automatic because track numbers chosen for the last file
    // mean nothing in this one.
    m_client->setProperty("pause", QStringLiteral("yes"));
    m_client->setProperty("aid", QStringLiteral("auto"));
    m_client->setProperty("sid", QStringLiteral("auto"));
    const LoadTarget target = loadTarget(path, programID, sourceType);
    m_loadUrl = target.url;
    if (!target.dvdDevice.isEmpty())
        m_client->setProperty("dvd-device", target.dvdDevice);
    issueLoad(0);
}

MpvUltraPlayer::LoadTarget MpvUltraPlayer::loadTarget(const QString &path, int programID, int sourceType)
{
    constexpr int kDiscTitle = 3;
    if (sourceType != kDiscTitle)
        return {path, {}};
    return {programID > 0 ? QStringLiteral("dvd://%1").arg(programID - 1) : QStringLiteral("dvd://"), path};
}

// Shared by open() and the reload in attachOpenGL(). m_restarted goes back to false because it
// speaks for the current load only; play() relies on it to know whether playback has already
// begun.
void MpvUltraPlayer::issueLoad(double start)
{
    m_restarted = false;
    QStringList args {QStringLiteral("loadfile"), m_loadUrl, QStringLiteral("replace")};
    if (start > 0)
        args << QStringLiteral("start=%1").arg(MpvClient::number(start));
    m_client->loadFile(args);
}

// Runs after open() and again after a reload for a new render context. m_loaded is set first
// because the play() call further down would otherwise only note the wish to play.
void MpvUltraPlayer::fileLoaded()
{
    m_loaded = true;
    mpv_handle *mpv = m_client->handle();
    double duration = 0;
    // A read that fails or gives a non-finite value leaves the duration as it was, which is 0
    // after open(). A later change of the property can still fill it in.
    if (mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0 && std::isfinite(duration))
        m_duration = std::max(0.0, duration);
    int seekable = 0;
    if (mpv_get_property(mpv, "seekable", MPV_FORMAT_FLAG, &seekable) >= 0)
        m_seekable = seekable != 0;
    mpv_node tracks;
    if (mpv_get_property(mpv, "track-list", MPV_FORMAT_NODE, &tracks) >= 0) {
        m_hasVideo = false;
        m_subtitleNames.clear();
        if (tracks.format == MPV_FORMAT_NODE_ARRAY) {
            for (int i = 0; i < tracks.u.list->num; ++i) {
                const mpv_node &track = tracks.u.list->values[i];
                const QString type = ultraNodeString(track, "type");
                const mpv_node *external = ultraNodeValue(track, "external");
                const mpv_node *albumArt = ultraNodeValue(track, "albumart");
                // Cover art is listed as a video track, but does not count as video here: a music
                // file with a cover keeps m_hasVideo false, and captureImage2File() then refuses.
                if (type == QLatin1String("video")
                    && !(albumArt && albumArt->format == MPV_FORMAT_FLAG && albumArt->u.flag))
                    m_hasVideo = true;
                if (type == QLatin1String("sub")
                    && !(external && external->format == MPV_FORMAT_FLAG && external->u.flag)) {
                    QString name = ultraNodeString(track, "title");
                    const QString language = ultraNodeString(track, "lang");
                    // The name falls back from title to language to a number. With two names
                    // already listed, a track that has neither becomes "Track 3".
                    if (name.isEmpty())
                        name = language;
                    if (name.isEmpty())
                        name = QStringLiteral("Track %1").arg(m_subtitleNames.size() + 1);
                    m_subtitleNames << name;
                }
            }
        }
        // The node's memory belongs to the caller and is released here; the names kept above are
        // QString copies.
        mpv_free_node_contents(&tracks);
    }
    // Only a fresh open moves on to opened. A reload finds the status playing, paused or stopped
    // and keeps it.
    m_status = m_status == StatusOpening ? StatusOpened : m_status;
    // The handler belongs to this open; a newer open or a close replaced or cleared it.
    if (OpenHandler handler = std::exchange(m_openHandler, {})) {
        // The handler may delete this player, so the guard is checked before any member is touched
        // again. The member was emptied before the call, so the handler runs once, and an open()
        // made inside it keeps its own handler.
        QPointer<MpvUltraPlayer> self(this);
        handler();
        if (!self)
            return;
    }
    // Reported once per open(): a reload does not clear the flag, so the delegate does not hear of
    // the same media twice.
    if (!m_infoReported) {
        m_infoReported = true;
        if (delegate())
            delegate()->mediaInfoDidLoaded();
    }
    if (m_playWanted) {
        m_playWanted = false;
        play();
    } else if (m_status == StatusPlaying) {
        // A reopen for a new render context keeps playing.
        m_client->setProperty("pause", QStringLiteral("no"));
    }
}

void MpvUltraPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
        // The event is matched against the newest load, so a file that was replaced or closed
        // while loading is not taken for the current one.
        if (m_client->isCurrentLoad(m_client->currentEntry()))
            fileLoaded();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        // Only an error of the current load matters here. The normal end arrives through
        // eof-reached below, and an end caused by stopping or replacing a file is no failure.
        if (end->reason != MPV_END_FILE_REASON_ERROR || !m_client->isCurrentLoad(end->playlist_entry_id))
            break;
        const QString error = QString::fromUtf8(mpv_error_string(end->error));
        IM_Logger::error(QStringLiteral("MpvUltraPlayer: cannot play %1: %2").arg(m_path, error));
        m_loaded = false;
        m_openHandler = {};
        m_status = StatusIdle;
        if (delegate())
            delegate()->mediaPlayDidError(error);
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        m_restarted = m_loaded;
        // The start is reported when mpv really begins playing rather than when play() was called.
        // Clearing the flag keeps the deferred check in play() from reporting it a second time.
        if (m_startReportPending && m_status == StatusPlaying) {
            m_startReportPending = false;
            if (delegate())
                delegate()->mediaPlayDidStarted();
        }
        if (m_seekPending) {
            m_seekPending = false;
            if (delegate())
                delegate()->mediaPlayDidFinishSeek(m_position);
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        // mpv also sends a change when a property becomes unavailable, with no value attached;
        // checking the format keeps the data pointer from being read then.
        if (event.reply_userdata == UltraTimePos && property->format == MPV_FORMAT_DOUBLE) {
            // Times that arrive between loads are dropped, so the place stored by open() or
            // attachOpenGL() holds until the file is loaded.
            if (!m_loaded)
                break;
            m_position = *static_cast<const double *>(property->data);
            // Progress is held back while a seek is pending, so the delegate is not sent a time
            // before the seek's finish is reported.
            if (m_status == StatusPlaying && !m_seekPending && delegate())
                delegate()->mediaPlayDidProgress(m_position);
        } else if (event.reply_userdata == UltraDuration && property->format == MPV_FORMAT_DOUBLE) {
            const double duration = *static_cast<const double *>(property->data);
            if (m_loaded && std::isfinite(duration))
                m_duration = std::max(0.0, duration);
        } else if (event.reply_userdata == UltraSeekable && property->format == MPV_FORMAT_FLAG) {
            if (m_loaded)
                m_seekable = *static_cast<const int *>(property->data) != 0;
        } else if (event.reply_userdata == UltraEof && property->format == MPV_FORMAT_FLAG) {
            m_eof = *static_cast<const int *>(property->data) != 0;
            // Only the end of the media ends an item: a stop or a close never reports it.
            if (m_eof && m_loaded && m_status == StatusPlaying) {
                // The status changes before the delegate is called, so a delegate that answers the
                // end with play() is accepted, and play() rewinds because m_eof is still set.
                m_status = StatusStopped;
                if (delegate())
                    delegate()->mediaPlayDidEnd();
            }
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata >= kUltraSnapshotBase) {
            // Taking the path out of the table means each snapshot is reported once; an unknown id
            // gives an empty path and no signal.
            const QString path = m_snapshots.take(event.reply_userdata);
            if (!path.isEmpty()) {
                // Success needs both a reply without error and a file on disk that is not empty.
                const bool ok = event.error >= 0 && QFileInfo(path).size() > 0;
                if (!ok)
                    IM_Logger::error(QStringLiteral("MpvUltraPlayer: snapshot %1 not written").arg(path));
                Q_EMIT snapshotWritten(path, ok);
            }
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Tracks and volume

void MpvUltraPlayer::setAudioStreamID(int audioTrack)
{
    // Tracks count from 0 here and from 1 in mpv: track 0 selects "1". A negative track turns the
    // sound off.
    m_client->setProperty("aid", audioTrack >= 0 ? QString::number(audioTrack + 1) : QStringLiteral("no"));
}

void MpvUltraPlayer::setSubtitleStream(int subtitleTrack, const QString &file)
{
    // An index of 0 or more wins over the file. With a negative index, an empty file name turns
    // subtitles off and any other name loads that file.
    if (subtitleTrack >= 0) {
        m_client->setProperty("sid", QString::number(subtitleTrack + 1));
    } else if (file.isEmpty()) {
        m_client->setProperty("sid", QStringLiteral("no"));
    } else {
        // A file added once stays a track of the open file: choosing it again selects it.
        if (!m_addedSubtitle.isEmpty())
            m_client->command({QStringLiteral("sub-remove")});
        m_addedSubtitle = file;
        m_client->command({QStringLiteral("sub-add"), file, QStringLiteral("select")});
    }
    refreshPausedPicture();
}

void MpvUltraPlayer::setSubtitleBottomMargin(double fraction)
{
    // A non-finite margin counts as 0. A margin of 0.1 gives sub-pos 90, and the upper limit of
    // 0.5 gives 50, the middle of the picture.
    fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 0.5);
    if (fraction == m_subtitleMargin)
        return;
    m_subtitleMargin = fraction;
    // sub-pos is where the subtitle's bottom sits, in percent of the picture's height from its top.
    m_client->setProperty("sub-pos", QString::number(int(std::lround(100.0 * (1.0 - fraction)))));
    refreshPausedPicture();
}

void MpvUltraPlayer::refreshPausedPicture()
{
    // A paused picture is not drawn again on its own: without this, a subtitle change would show only
    // once playback resumes. Seeking to where it stands decodes and draws the frame once more.
    if (!m_loaded || m_status == StatusPlaying || m_status == StatusOpening || m_seekPending)
        return;
    // The seek is exact so that the same frame comes back instead of a nearby key frame.
    // m_seekPending stays false, so the delegate gets no seek report for it.
    m_client->command({QStringLiteral("seek"), MpvClient::number(m_position), QStringLiteral("absolute+exact")});
}

void MpvUltraPlayer::setVolume(int volume)
{
    m_client->setProperty("volume", QString::number(std::clamp(volume, 0, 100)));
}

// ---------------------------------------------------------------------------------------------------
// Transport

void MpvUltraPlayer::play()
{
    if (m_status == StatusIdle || m_status == StatusClosed || m_status == StatusPlaying)
        return;
    if (!m_loaded) {
        // The wish is only remembered here; fileLoaded() calls play() again once the file is
        // ready. stop(), close() and a new open() cancel it.
        m_playWanted = true;
        return;
    }
    // An item that played to its end stands on its last position, so it is rewound first. After
    // stop() the position is already at the start.
    if (m_status == StatusStopped && m_eof) {
        m_client->command({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("absolute")});
        m_askedStart = 0;
    }
    m_status = StatusPlaying;
    m_startReportPending = true;
    m_client->setProperty("pause", QStringLiteral("no"));
    // mpv reports a restart only when playback (re)starts; a paused, already shown file just goes on.
    QPointer<MpvUltraPlayer> self(this);
    // Deferred by one turn of the event loop. If a restart event gets there first it clears the
    // flag, so the start is reported once either way.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_startReportPending && self->m_restarted) {
            self->m_startReportPending = false;
            if (self->delegate())
                self->delegate()->mediaPlayDidStarted();
        }
    });
}

void MpvUltraPlayer::pause()
{
    if (m_status != StatusPlaying)
        return;
    m_client->setProperty("pause", QStringLiteral("yes"));
    m_status = StatusPaused;
    reportLater([](ZQUltraPlayerDelegate &d) { d.mediaPlayDidPause(); });
}

// Leaves the paused state only; from opened or stopped, playback starts through play().
void MpvUltraPlayer::resume()
{
    if (m_status != StatusPaused)
        return;
    m_client->setProperty("pause", QStringLiteral("no"));
    m_status = StatusPlaying;
    reportLater([](ZQUltraPlayerDelegate &d) { d.mediaPlayDidResume(); });
}

// The file stays loaded, paused and rewound, so play() can start it again without another open().
// Pending start requests are dropped, and a stop during loading leaves the item stopped when the
// load completes.
void MpvUltraPlayer::stop()
{
    if (m_status == StatusIdle || m_status == StatusClosed || m_status == StatusStopped)
        return;
    m_playWanted = false;
    m_startReportPending = false;
    m_client->setProperty("pause", QStringLiteral("yes"));
    if (m_loaded)
        m_client->command({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("absolute")});
    m_position = 0;
    m_askedStart = 0;
    m_status = StatusStopped;
    reportLater([](ZQUltraPlayerDelegate &d) { d.mediaPlayDidStoped(); });
}

void MpvUltraPlayer::close()
{
    if (m_status == StatusIdle || m_status == StatusClosed) {
        // A waiting handler is dropped even when there is nothing to close, so it cannot be called
        // later.
        m_openHandler = {};
        return;
    }
    m_openHandler = {};
    m_playWanted = false;
    m_startReportPending = false;
    m_seekPending = false;
    m_loaded = false;
    m_status = StatusClosed;
    // A load still on its way no longer counts.
    m_client->forgetLoads();
    m_client->command({QStringLiteral("stop")});
}

void MpvUltraPlayer::seek(double seconds)
{
    if (!m_loaded || !std::isfinite(seconds))
        return;
    // The target is held within the known length: 100 in a 60 second file becomes 60. While the
    // duration is still 0, the target is 0 as well.
    seconds = std::clamp(seconds, 0.0, std::max(0.0, m_duration));
    m_position = seconds;
    m_askedStart = seconds;
    // Cleared at once, so that a play() following this seek does not take the item for ended and
    // rewind it.
    m_eof = false;
    m_seekPending = true;
    m_client->command({QStringLiteral("seek"), MpvClient::number(seconds), QStringLiteral("absolute")});
}

// ---------------------------------------------------------------------------------------------------
// Snapshots and VR

bool MpvUltraPlayer::captureImage2File(const QString &path)
{
    // False means that no snapshot was requested. True means only that the request was sent; the
    // outcome comes with snapshotWritten().
    if (!m_loaded || !m_hasVideo || path.isEmpty())
        return false;
    const std::uint64_t reply = kUltraSnapshotBase + m_nextSnapshot++;
    m_snapshots.insert(reply, path);
    // mpv writes the file on its own thread: the main thread never waits for the encoder.
    m_client->command({QStringLiteral("screenshot-to-file"), path, QStringLiteral("video")}, reply);
    return true;
}

// Builds the filter for a view mode. Modes 2 and 4 cut out the left or the top half; 1, 3 and 5
// project a flat window out of an equirectangular picture, stored as one picture, side by side or
// top and bottom. Any other mode gives an empty string, meaning no filter.
QString MpvUltraPlayer::vrFilter(int mode, float yaw, float pitch, float roll, float scale)
{
    switch (mode) {
    case 2:
        return QStringLiteral("crop=iw/2:ih:0:0");
    case 4:
        return QStringLiteral("crop=iw:ih/2:0:0");
    case 1:
    case 3:
    case 5: {
        const QString stereo = mode == 3 ? QStringLiteral("sbs")
            : mode == 5                  ? QStringLiteral("tb")
                                         : QStringLiteral("2d");
        // Zooming in narrows the field of view; the vertical one keeps a 16:9 window.
        const double horizontal = std::clamp(90.0 / std::clamp(double(scale), 0.2, 1.2), 10.0, 359.0);
        // Works on half angles, as a field of view maps to the window through its tangent. Scale 1
        // gives 90 degrees across; half of that has tangent 1, times 9/16 is 0.5625, whose angle
        // of about 29.36 degrees doubles to 58.72.
        const double vertical
            = 2.0 * std::atan(std::tan(horizontal * std::numbers::pi / 360.0) * 9.0 / 16.0) * 180.0 / std::numbers::pi;
        return QStringLiteral(
                   "v360=input=e:output=flat:in_stereo=%1:out_stereo=2d:w=1280:h=720:yaw=%2:pitch=%3:roll=%4:"
                   "h_fov=%5:v_fov=%6")
            .arg(stereo)
            .arg(double(yaw), 0, 'f', 2)
            .arg(double(pitch), 0, 'f', 2)
            .arg(double(roll), 0, 'f', 2)
            .arg(horizontal, 0, 'f', 2)
            .arg(vertical, 0, 'f', 2);
    }
    default:
        return {};
    }
}

void MpvUltraPlayer::applyVideoFilter()
{
    const QString filter = vrFilter(m_vrMode, m_yaw, m_pitch, m_roll, m_vrScale);
    // An empty value removes the filter, so returning to mode 0 shows the whole picture again.
    m_client->setProperty("vf", filter.isEmpty() ? QString() : QStringLiteral("@vr:lavfi=[%1]").arg(filter));
}

void MpvUltraPlayer::setVRShowMode(int mode)
{
    // A mode outside 0 to 5 counts as 0. Choosing the current mode again returns early and keeps
    // the viewing angles; a real change starts from a straight, unzoomed view.
    mode = mode >= 0 && mode <= 5 ? mode : 0;
    if (mode == m_vrMode)
        return;
    m_vrMode = mode;
    m_yaw = m_pitch = m_roll = 0;
    m_vrScale = 1;
    applyVideoFilter();
}

void MpvUltraPlayer::setVRRotateAngle(float xDegree, float yDegree, float zDegree)
{
    // A drag turns the view by the given angles: y turns it left and right, z up and down.
    m_roll = std::fmod(m_roll + xDegree, 360.0f);
    // Yaw wraps round, so 350 plus 20 becomes 10, while pitch stops at straight up or down.
    m_yaw = std::fmod(m_yaw + yDegree, 360.0f);
    m_pitch = std::clamp(m_pitch + zDegree, -90.0f, 90.0f);
    // The cropping modes do not use the angles, so the filter is left alone for them.
    if (m_vrMode == 1 || m_vrMode == 3 || m_vrMode == 5)
        applyVideoFilter();
}

void MpvUltraPlayer::setVRShowScale(float scale)
{
    m_vrScale = std::clamp(scale, 0.2f, 1.2f);
    if (m_vrMode == 1 || m_vrMode == 3 || m_vrMode == 5)
        applyVideoFilter();
}

// ---------------------------------------------------------------------------------------------------
// Rendering

QImage MpvUltraPlayer::renderFrame(const QSize &size)
{
    QImage frame = m_client->renderSoftware(size);
    // Records that a view has drawn since the file was loaded, which decides where a reload
    // resumes. A null image does not count.
    if (m_loaded && !frame.isNull())
        m_viewShowedPicture = true;
    return frame;
}

// If playback reached 1.5 seconds before any view drew a picture, a reload goes back to the start
// last asked for; once a picture was shown it resumes at 1.5.
double MpvUltraPlayer::reopenPosition() const
{
    return m_viewShowedPicture ? m_position : m_askedStart;
}

bool MpvUltraPlayer::attachOpenGL(GetProcAddress getProcAddress, void *context)
{
    if (!m_client->attachOpenGL(getProcAddress, context))
        return false;
    // mpv binds its output when a file starts: reopen the file at its place. A view that comes up
    // late (the first context of a run can take a while) must not make the user miss the start.
    if (m_status != StatusIdle && m_status != StatusClosed && !m_path.isEmpty()) {
        // Until the reload completes the file counts as not loaded, so time changes cannot
        // overwrite the position. m_status is left alone, which lets fileLoaded() resume an item
        // that was playing.
        m_loaded = false;
        m_firstFrameSeen = false;
        m_position = reopenPosition();
        // The resume point becomes the asked start, so a second attach before a picture appears
        // returns to the same place.
        m_askedStart = m_position;
        m_viewShowedPicture = false;
        issueLoad(m_position);
    }
    return true;
}

void MpvUltraPlayer::renderOpenGL(int framebufferObject, const QSize &size, bool flipY)
{
    m_client->renderOpenGL(framebufferObject, size, flipY);
    if (m_loaded)
        m_viewShowedPicture = true;
}

void MpvUltraPlayer::detachOpenGL()
{
    m_client->detachOpenGL();
}

bool MpvUltraPlayer::usesOpenGL() const
{
    return m_client->usesOpenGL();
}

void MpvUltraPlayer::setOpenGLCurrentHook(std::function<bool()> makeCurrent)
{
    m_client->setOpenGLCurrentHook(std::move(makeCurrent));
}

MpvUltraPlayer::DroppedFrames MpvUltraPlayer::droppedFrames() const
{
    DroppedFrames dropped;
    if (!m_client->isValid())
        return dropped;
    // The results are not checked: a count that mpv cannot give keeps its initial value.
    mpv_get_property(m_client->handle(), "decoder-frame-drop-count", MPV_FORMAT_INT64, &dropped.decoder);
    mpv_get_property(m_client->handle(), "frame-drop-count", MPV_FORMAT_INT64, &dropped.output);
    return dropped;
}
