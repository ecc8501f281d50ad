#include "MpvEffectPlayer.h"

#include "EditFilterBuilder.h"
#include "EffectPlayerGeometry.h"
#include "FourCC.h"
#include "GlobalQueue.h"
#include "HighLevelSubWindow.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "MpvClient.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

enum ObservedProperty : std::uint64_t { TimePos = 1, PauseFlag, EofReached };

// Replies the player waits for; snapshots count upwards from kSnapshotReplyBase. A seek's landing (the
// time, and before it the kind of picture landed on) is asked for with the seek's serial number added
// to kLandingReplyBase and kLandingPictureReplyBase.
constexpr std::uint64_t kAudioAddReply = 10;
constexpr std::uint64_t kSeekReply = 11;
// A read whose answer nobody waits for: it only wakes mpv's core.
constexpr std::uint64_t kWakeReply = 12;
// The end-of-file flag read again once a seek has landed.
constexpr std::uint64_t kEofReply = 13;
constexpr std::uint64_t kSnapshotReplyBase = 1000;
constexpr std::uint64_t kLandingReplyBase = std::uint64_t(1) << 32;
constexpr std::uint64_t kLandingPictureReplyBase = std::uint64_t(2) << 32;

// mpv's exact seek shows the first frame from 5 ms before the time asked for; a trim section holds the
// frames from its start on. The seek goes this much later, so that a frame starting up to 5 ms before
// the time is not shown, and one starting on it (give or take a microsecond) still is.
constexpr double kSeekPastAllowance = 0.004999;

// The demuxer lead tried first when a seek lands late, doubled on each further late landing up to the
// last value, which reaches back over the longest groups of pictures encoders make (10 s by default).
constexpr double kFirstDemuxerLead = 1.0;
constexpr double kLongestDemuxerLead = 32.0;

// How long a seek may take before it is sent again, doubled on each further try up to the last value:
// seconds on a busy machine, far more than an idle one needs.
constexpr int kFirstSeekWatchMs = 5000;
constexpr int kLongestSeekWatchMs = 60000;

// How often playing is checked to have moved on.
constexpr int kPlayWatchMs = 5000;

// Containers without an index, which ffmpeg seeks by guessing from their timestamps.
bool seeksByGuessing(const IM_MediaItem &item)
{
    const auto file = item.mediaFileInfo();
    static const QStringList guessed {QStringLiteral("mpeg"), QStringLiteral("mpegts"), QStringLiteral("mpegvideo")};
    return file && guessed.contains(file->formatName);
}

// Embedded subtitles the subtitles filter can draw (text, not pictures).
bool isTextSubtitle(std::uint32_t fourCC)
{
    static const QStringList text {QStringLiteral("SRT"), QStringLiteral("ASS"), QStringLiteral("TX3G"),
                                   QStringLiteral("VTT"), QStringLiteral("SAMI")};
    return text.contains(FourCCToString(fourCC));
}

// The live colour values of a graph may differ while its shape is the same.
QString graphShape(QString graph)
{
    static const QRegularExpression eqOptions(QStringLiteral("\\beq=[^,;\\[]*"));
    return graph.replace(eqOptions, QStringLiteral("eq"));
}

bool graphHasEq(const QString &graph)
{
    static const QRegularExpression eqFilter(QStringLiteral("(^|[,;\\]])\\s*eq(=|,|;|\\[|$)"));
    return eqFilter.match(graph).hasMatch();
}

} // namespace

MpvEffectPlayer::MpvEffectPlayer(const QSize &outputViewSize, const QSize &sourceViewSize, const Settings &settings,
                                 QObject *parent)
    : IM_EffectPlayer(outputViewSize, sourceViewSize, parent)
    , m_settings(settings)
{
    m_client = std::make_unique<MpvClient>(MpvClient::Options {{"ao", m_settings.audioOutput.toUtf8()},
                                                               {"keepaspect", "no"},
                                                               {"volume-max", "1000"},
                                                               {"audio-display", "no"},
                                                               // Subtitles are burnt into the output
                                                               // picture only (see buildGraph).
                                                               {"sid", "no"}},
                                           QStringLiteral("MpvEffectPlayer"));
    if (!m_client->isValid())
        return;
    m_client->observe(TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    m_client->observe(PauseFlag, "pause", MPV_FORMAT_FLAG);
    m_client->observe(EofReached, "eof-reached", MPV_FORMAT_FLAG);
    m_client->setEventHandler([this](const mpv_event &event) { handleEvent(event); });
    m_client->setFrameHandler([this](bool newFrame) { onRenderUpdate(newFrame); });
    m_seekWatch.setSingleShot(true);
    connect(&m_seekWatch, &QTimer::timeout, this, &MpvEffectPlayer::seekStalled);
    connect(&m_playWatch, &QTimer::timeout, this, &MpvEffectPlayer::playStalled);
    m_playWatch.start(kPlayWatchMs);
    connect(&HighLevelSubWindow::window(), &HighLevelSubWindow::refreshRequested, this, &MpvEffectPlayer::frameChanged);
}

MpvEffectPlayer::~MpvEffectPlayer() = default;

bool MpvEffectPlayer::isValid() const
{
    return m_client->isValid();
}

// ---------------------------------------------------------------------------------------------------
// mpv plumbing

void MpvEffectPlayer::command(const QStringList &args, std::uint64_t reply)
{
    m_client->command(args, reply);
}

void MpvEffectPlayer::setProperty(const char *name, const QString &value)
{
    m_client->setProperty(name, value);
}

void MpvEffectPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
        // A load that an earlier request started and a newer one replaced does not count.
        if (!m_client->isCurrentLoad(m_client->currentEntry()))
            break;
        m_fileLoaded = true;
        if (m_pendingSeek >= 0)
            seekMpv(m_pendingSeek);
        m_pendingSeek = -1;
        if (!m_audioFile.isEmpty())
            addReplacementAudio();
        maybeReportStart();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->reason != MPV_END_FILE_REASON_ERROR || !m_client->isCurrentLoad(end->playlist_entry_id))
            break;
        const QString error = QString::fromUtf8(mpv_error_string(end->error));
        IM_Logger::error(QStringLiteral("MpvEffectPlayer: cannot play %1: %2")
                             .arg(mediaItem() ? mediaItem()->mediaPath() : QString(), error));
        m_fileLoaded = false;
        finishAudioLoad(error);
        if (m_state != State::Stopped || m_startPending) {
            m_state = State::Stopped;
            m_startPending = false;
            reportStop();
        }
        break;
    }
    case MPV_EVENT_SEEK:
        if (m_seekInFlight && m_seeksUnanswered == 0) {
            m_seekStarted = true;
            m_landingDrawn = false;
            m_landingNewFrame = false;
        }
        // mpv builds the filter graph again from its text when it seeks, its own loop of a repeated
        // item included: values sent to the running graph since then must be in that text.
        if (m_graphStale)
            pushVideoFilter();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        m_restarted = true;
        seekRestarted();
        maybeReportStart();
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata == kLandingPictureReplyBase + m_seekSerial) {
            const auto *property = static_cast<const mpv_event_property *>(event.data);
            if (event.error >= 0 && property && property->format == MPV_FORMAT_STRING)
                m_landingPicture = QString::fromUtf8(*static_cast<const char *const *>(property->data));
        }
        if (event.reply_userdata == kEofReply) {
            const auto *property = static_cast<const mpv_event_property *>(event.data);
            if (event.error >= 0 && property && property->format == MPV_FORMAT_FLAG)
                takeEof(*static_cast<const int *>(property->data) != 0);
        }
        if (event.reply_userdata == kLandingReplyBase + m_seekSerial && m_seekInFlight && m_seeksUnanswered == 0) {
            const auto *property = static_cast<const mpv_event_property *>(event.data);
            const bool known = event.error >= 0 && property && property->format == MPV_FORMAT_DOUBLE;
            checkLanding(known ? *static_cast<const double *>(property->data) : std::nan(""));
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        if (event.reply_userdata == TimePos && property->format == MPV_FORMAT_DOUBLE) {
            if (!m_seekInFlight && m_fileLoaded) {
                m_timePos = *static_cast<const double *>(property->data);
                reportProgress();
            }
        } else if (event.reply_userdata == PauseFlag && property->format == MPV_FORMAT_FLAG) {
            m_mpvPaused = *static_cast<const int *>(property->data) != 0;
            maybeReportStart();
        } else if (event.reply_userdata == EofReached && property->format == MPV_FORMAT_FLAG) {
            takeEof(*static_cast<const int *>(property->data) != 0);
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == kSeekReply) {
            m_seeksUnanswered = std::max(0, m_seeksUnanswered - 1);
            // A refused seek never starts: what the player shows stays.
            if (event.error < 0 && m_seeksUnanswered == 0 && m_seekInFlight)
                finishSeek(std::nan(""));
        } else if (event.reply_userdata == kAudioAddReply) {
            m_externalAudioAdded = event.error >= 0;
            if (m_externalAudioAdded && m_audioFile.isEmpty()) {
                // Cleared while it loaded.
                command({QStringLiteral("audio-remove")});
                m_externalAudioAdded = false;
            }
            finishAudioLoad(event.error >= 0 ? QString() : QString::fromUtf8(mpv_error_string(event.error)));
        } else if (event.reply_userdata >= kSnapshotReplyBase) {
            takeSnapshot(event);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Rendering

void MpvEffectPlayer::onRenderUpdate(bool newFrame)
{
    // mpv hands the picture a seek lands on to the video output before it tells of the landing; it
    // asks for drawing then (the frame no longer called new when the main thread came too late).
    if (m_seekInFlight && m_seekStarted) {
        m_landingDrawn = true;
        m_landingNewFrame |= newFrame;
    }
    // Before the first frame of a load there is nothing to draw yet.
    m_frameSeen |= newFrame;
    if (!m_frameSeen)
        return;
    if (!m_client->usesOpenGL())
        renderSoftware();
    Q_EMIT frameChanged();
}

void MpvEffectPlayer::renderSoftware()
{
    const FrameLayout layout = frameLayout();
    if (layout.frameSize.isEmpty())
        return;
    QImage frame = m_client->renderSoftware(layout.frameSize);
    if (!frame.isNull())
        m_frame = std::move(frame);
}

bool MpvEffectPlayer::attachOpenGL(GetProcAddress getProcAddress, void *context)
{
    const double resumeAt = realProgressTime();
    if (!m_client->attachOpenGL(getProcAddress, context))
        return false;
    m_frame = QImage();
    if (mediaItem())
        loadCurrentItem(resumeAt);
    return true;
}

void MpvEffectPlayer::renderOpenGL(int framebufferObject, const QSize &size, bool flipY)
{
    m_client->renderOpenGL(framebufferObject, size, flipY);
}

void MpvEffectPlayer::detachOpenGL()
{
    if (!m_client->usesOpenGL())
        return;
    const double resumeAt = realProgressTime();
    m_client->detachOpenGL();
    if (mediaItem())
        loadCurrentItem(resumeAt);
}

bool MpvEffectPlayer::usesOpenGL() const
{
    return m_client->usesOpenGL();
}

void MpvEffectPlayer::setOpenGLCurrentHook(std::function<bool()> makeCurrent)
{
    m_client->setOpenGLCurrentHook(std::move(makeCurrent));
}

MpvEffectPlayer::FrameLayout MpvEffectPlayer::frameLayout() const
{
    FrameLayout layout;
    const IM_MediaItemPtr &item = mediaItem();
    if (!item || !item->hasVideo() || !m_decodeVideo)
        return layout;
    const QSize box = EffectPlayerGeometry::fittedEvenSize(outputPictureSize(), m_settings.maxPictureSize);
    layout.outputPart = QRect(QPoint(0, 0), box);
    if (m_graphStacked) {
        layout.sourcePart = QRect(QPoint(box.width(), 0), box);
        layout.frameSize = QSize(box.width() * 2, box.height());
    } else {
        layout.frameSize = box;
    }
    return layout;
}

// ---------------------------------------------------------------------------------------------------
// Item and modes

void MpvEffectPlayer::setRepeatPlayMode(bool repeat)
{
    m_repeat = repeat;
    applyLoop();
}

void MpvEffectPlayer::applyLoop()
{
    // mpv's own loop would start the file again from its start, not from the first section.
    setProperty("loop-file", m_repeat && m_line != Line::Sections ? QStringLiteral("inf") : QStringLiteral("no"));
}

void MpvEffectPlayer::setSilentMode(bool silent)
{
    setProperty("mute", silent ? QStringLiteral("yes") : QStringLiteral("no"));
}

void MpvEffectPlayer::setMediaItem(IM_MediaItemPtr item)
{
    // A replacement audio file belongs to the item it was chosen for.
    finishAudioLoad(QStringLiteral("The item was replaced."));
    m_audioFile.clear();
    m_externalAudioAdded = false;
    setItemMember(std::move(item));
    loadCurrentItem(0);
    Q_EMIT mediaItemChanged();
}

void MpvEffectPlayer::setDecodeVideo(bool decodeVideo, bool decodeAudio)
{
    // Only changes go to mpv: choosing the audio track again would drop a replacement track.
    if (decodeAudio != m_decodeAudio) {
        m_decodeAudio = decodeAudio;
        setProperty("aid", decodeAudio ? QStringLiteral("auto") : QStringLiteral("no"));
    }
    if (decodeVideo != m_decodeVideo) {
        m_decodeVideo = decodeVideo;
        setProperty("vid", decodeVideo ? QStringLiteral("auto") : QStringLiteral("no"));
        pushVideoFilter();
    }
}

void MpvEffectPlayer::setTrimsPlayMode(bool trims)
{
    if (trims == trimsPlayMode())
        return;
    const double real = realProgressTime();
    setTrimsPlayModeMember(trims);
    if (mediaItem() && currentLine() != m_line)
        loadCurrentItem(real);
}

void MpvEffectPlayer::updateTrimsInfo()
{
    const IM_MediaItemPtr &item = mediaItem();
    if (!item)
        return;
    const double real = realProgressTime();
    const TrimTimeline fresh(item->trimSections(), item->length());
    const bool sameSpans = std::equal(
        fresh.spans().cbegin(), fresh.spans().cend(), m_timeline.spans().cbegin(), m_timeline.spans().cend(),
        [](const auto &a, const auto &b) { return a.start == b.start && a.length == b.length; });
    if (sameSpans)
        return;
    m_timeline = fresh;
    if (m_line != Line::File || currentLine() != Line::File)
        loadCurrentItem(real);
}

MpvEffectPlayer::Line MpvEffectPlayer::currentLine() const
{
    const IM_MediaItemPtr &item = mediaItem();
    if (!item || !trimsPlayMode())
        return Line::File;
    const TrimTimeline line(item->trimSections(), item->length());
    if (!line.isTrimmed())
        return Line::File;
    return seeksByGuessing(*item) ? Line::Sections : Line::EditList;
}

void MpvEffectPlayer::loadCurrentItem(double realStart)
{
    m_fileLoaded = false;
    m_restarted = false;
    m_eof = false;
    m_startPending = false;
    m_seekInFlight = false;
    m_seekWatch.stop();
    m_stepsAfterSeek.clear();
    m_seeksUnanswered = 0;
    m_landingTarget = -1;
    m_pendingSeek = -1;
    m_timePos = 0;
    m_state = State::Stopped;
    m_frame = QImage();
    m_frameSeen = false;
    m_externalAudioAdded = false;
    const IM_MediaItemPtr &item = mediaItem();
    if (!item || item->mediaPath().isEmpty()) {
        m_timeline = TrimTimeline();
        m_line = Line::File;
        m_appliedGraph.clear();
        command({QStringLiteral("stop")});
        Q_EMIT frameChanged();
        return;
    }
    m_timeline = TrimTimeline(item->trimSections(), item->length());
    m_line = currentLine();
    if (item->mediaPath() != m_leadPath) {
        m_leadPath = item->mediaPath();
        setDemuxerLead(0);
    }
    const auto file = item->mediaFileInfo();
    const bool disc = item->ifoFileInfo() != nullptr;
    const double fileStart = file && !disc ? file->startTime : 0.0;
    // The item's time line starts at the file's first picture on its own clock, as the conversion
    // reads it. mpv moves a file's start to 0 for some containers and not for others (an MP4 keeps its
    // clock), and where it does, its start need not be the same (a Matroska file's is its first
    // picture's): so it keeps every file's own clock, and the times are moved by the time line's start
    // here. A clock that starts below zero (a transport stream's that wraps) is left to mpv to move, as
    // a seek to a time below zero would count from the end: mpv then counts from the file's earliest
    // timestamp, which a subtitle or sound stamped ahead of the first picture puts before it.
    const bool rebased = !(fileStart > 0);
    m_clockStart = rebased ? (file && !disc ? file->leadIn : 0.0) : fileStart;
    setProperty("rebase-start-time", rebased ? QStringLiteral("yes") : QStringLiteral("no"));
    applyAudioDelay();
    const QString url = m_line == Line::EditList ? m_timeline.edlUrl(item->mediaPath(), fileStart) : item->mediaPath();
    setPaused(true);
    pushVideoFilter(true);
    applyVolume();
    applyLoop();
    const double virtualStart = m_timeline.virtualFromReal(realStart);
    enterSpan(m_timeline.spanAt(virtualStart));
    m_client->loadFile({QStringLiteral("loadfile"), url, QStringLiteral("replace")});
    // An edit list's first section starts where the file was sought by guessing, too: its first
    // picture comes from an exact seek.
    const double mpvStart = m_line == Line::EditList ? virtualStart
        : m_line == Line::Sections                   ? mpvFromReal(m_timeline.realFromVirtual(virtualStart))
                                                     : mpvFromReal(realStart);
    m_timePos = m_line == Line::EditList ? 0.0 : mpvFromReal(0);
    if (realStart > 0 || m_line != Line::File) {
        m_pendingSeek = mpvStart;
        m_timePos = mpvStart;
    }
}

void MpvEffectPlayer::enterSpan(int span)
{
    m_span = std::clamp(span, 0, int(m_timeline.spans().size()) - 1);
    applySpanEnd();
}

void MpvEffectPlayer::applySpanEnd()
{
    // Only while playing: paused, mpv also ends there when the frame after the one shown lies past it,
    // and then tells the end's time for the frame's.
    if (m_line == Line::Sections && m_state == State::Playing) {
        const TrimTimeline::Span &s = m_timeline.spans().at(m_span);
        setProperty("end", MpvClient::number(mpvFromReal(s.start + s.length)));
    } else {
        setProperty("end", QStringLiteral("none"));
    }
}

void MpvEffectPlayer::seekLineStart()
{
    if (m_line == Line::Sections) {
        enterSpan(0);
        seekMpv(mpvFromReal(m_timeline.spans().first().start));
    } else {
        seekMpv(m_line == Line::EditList ? 0.0 : mpvFromReal(0));
    }
}

bool MpvEffectPlayer::playNextSpan()
{
    // mpv stopped at the end of a section: the next one plays on (the first again when repeating). An
    // end reached before a seek came through is the old place's.
    if (m_line != Line::Sections)
        return false;
    if (m_seekInFlight)
        return true;
    const int next = m_span + 1 < m_timeline.spans().size() ? m_span + 1 : m_repeat ? 0 : -1;
    if (next < 0)
        return false;
    // mpv tells of the end without always pausing there: the end moved on while it plays would let
    // it go on from the old place until the seek is carried out. Paused, it shows nothing new; it
    // plays on once the seek has landed.
    setPaused(true);
    enterSpan(next);
    seekMpv(mpvFromReal(m_timeline.spans().at(next).start));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Transport

void MpvEffectPlayer::setPaused(bool paused)
{
    setProperty("pause", paused ? QStringLiteral("yes") : QStringLiteral("no"));
}

void MpvEffectPlayer::maybeReportStart()
{
    if (m_startPending && m_fileLoaded && m_restarted && !m_mpvPaused && m_state == State::Playing) {
        m_startPending = false;
        reportStartPlay();
    }
}

void MpvEffectPlayer::play()
{
    if (!mediaItem() || m_state == State::Playing)
        return;
    if (m_graphStale)
        pushVideoFilter();
    if (m_state == State::Stopped && m_eof)
        seekLineStart();
    m_state = State::Playing;
    m_startPending = true;
    applySpanEnd();
    // A seek on its way lands on a still picture first (see seekMpv).
    setPaused(m_seekInFlight);
    maybeReportStart();
}

void MpvEffectPlayer::pause()
{
    if (m_state != State::Playing)
        return;
    setPaused(true);
    m_state = State::Paused;
    m_startPending = false;
    applySpanEnd();
}

void MpvEffectPlayer::resume()
{
    if (m_state != State::Paused)
        return;
    if (m_graphStale)
        pushVideoFilter();
    m_state = State::Playing;
    applySpanEnd();
    setPaused(m_seekInFlight);
}

void MpvEffectPlayer::stop()
{
    if (!mediaItem())
        return;
    setPaused(true);
    m_state = State::Stopped;
    seekLineStart();
    m_startPending = false;
    reportStop();
}

void MpvEffectPlayer::forward()
{
    step(QStringLiteral("frame-step"));
}

void MpvEffectPlayer::backwark()
{
    step(QStringLiteral("frame-back-step"));
}

void MpvEffectPlayer::step(const QString &stepCommand)
{
    if (!m_fileLoaded)
        return;
    if (m_graphStale)
        pushVideoFilter();
    // mpv pauses on a step.
    m_state = State::Paused;
    m_startPending = false;
    applySpanEnd();
    if (m_seekInFlight)
        m_stepsAfterSeek.append(stepCommand);
    else
        command({stepCommand});
}

void MpvEffectPlayer::seekMpv(double mpvTime)
{
    if (!std::isfinite(mpvTime) || mpvTime < 0)
        mpvTime = 0;
    // A seek rebuilds mpv's filter graph from its text, so the live colour values go into it first.
    if (m_graphStale)
        pushVideoFilter();
    m_timePos = mpvTime;
    m_eof = false;
    if (!m_fileLoaded) {
        m_pendingSeek = mpvTime;
        return;
    }
    // Playing, mpv holds still until the seek has landed: the landing is measured on a picture that
    // does not move on meanwhile (else a busy machine reads a later time, takes it for a late landing
    // and seeks back), and nothing from before the seek is shown.
    if (m_state == State::Playing)
        setPaused(true);
    const IM_MediaItemPtr &item = mediaItem();
    // Only pictures land late: mpv cuts sound at the time asked for.
    m_landingTarget = !m_seeking && item && item->hasVideo() && m_decodeVideo ? mpvTime : -1;
    m_previousLanding = -1;
    m_landingLead = m_demuxerLead;
    m_leadBeforeSeek = m_demuxerLead;
    sendSeek(mpvTime);
}

void MpvEffectPlayer::sendSeek(double mpvTime)
{
    ++m_seekSerial;
    ++m_seeksUnanswered;
    m_seekStarted = false;
    m_seekInFlight = true;
    m_seekTime = mpvTime;
    m_seekWoken = false;
    m_seekWatch.start(kFirstSeekWatchMs);
    if (m_seeking)
        command({QStringLiteral("seek"), MpvClient::number(mpvTime), QStringLiteral("absolute+keyframes")}, kSeekReply);
    else
        command(
            {QStringLiteral("seek"), MpvClient::number(mpvTime + kSeekPastAllowance), QStringLiteral("absolute+exact")},
            kSeekReply);
}

void MpvEffectPlayer::seekRestarted()
{
    if (!m_seekInFlight)
        return;
    // The end of an earlier seek: the newest one is still to come.
    if (m_seeksUnanswered > 0 || !m_seekStarted)
        return;
    m_seekWatch.stop();
    if (m_landingTarget >= 0) {
        m_landingPicture.clear();
        m_client->getProperty(kLandingPictureReplyBase + m_seekSerial, "video-frame-info/picture-type",
                              MPV_FORMAT_STRING);
        m_client->getProperty(kLandingReplyBase + m_seekSerial, "time-pos", MPV_FORMAT_DOUBLE);
    } else {
        finishSeek(std::nan(""));
    }
}

void MpvEffectPlayer::seekStalled()
{
    if (!m_seekInFlight)
        return;
    const int wait = std::min(m_seekWatch.interval() * 2, kLongestSeekWatchMs);
    // First only a wake: a seek that is merely slow lands once, with nothing shown twice. A seek
    // still not landed after that is sent again.
    IM_Logger::info(QStringLiteral("MpvEffectPlayer: a seek to %1 had not landed after %2 ms: %3")
                        .arg(m_seekTime)
                        .arg(m_seekWatch.interval())
                        .arg(m_seekWoken ? QStringLiteral("sent again") : QStringLiteral("waking the player")));
    if (!m_seekWoken) {
        m_seekWoken = true;
        m_client->getProperty(kWakeReply, "time-pos", MPV_FORMAT_DOUBLE);
    } else {
        sendSeek(m_seekTime);
    }
    m_seekWatch.start(wait);
}

void MpvEffectPlayer::playStalled()
{
    // On a busy machine mpv's core was seen to sleep through the wake of an unpause, and playing
    // stood on a still picture until something else woke it. Playing whose time has not moved since
    // the last check gets a read that wakes the core, and the unpause again.
    const bool playing = m_state == State::Playing && m_fileLoaded && !m_seekInFlight && !m_eof;
    if (playing && m_timePos == m_playWatchTime) {
        IM_Logger::info(QStringLiteral("MpvEffectPlayer: playing stood at %1 s: waking the player").arg(m_timePos));
        m_client->getProperty(kWakeReply, "time-pos", MPV_FORMAT_DOUBLE);
        setPaused(false);
    }
    m_playWatchTime = playing ? m_timePos : -1;
}

void MpvEffectPlayer::checkLanding(double landed)
{
    const double target = m_landingTarget;
    // No time at all, or nothing drawn since mpv started the seek: the seek found no frame, as a guess
    // past the last key frame of a file without an index does (mpv then tells the very time it was
    // sent to, and the picture is blank). Read from further back, it lands; given up, the file keeps
    // its lead.
    // A drawing asked for without a new frame may only redraw the picture from before the seek (on a
    // busy machine one asked for before the seek comes after it): then the very time the seek was sent
    // to is mpv's answer of no frame, as before there was a drawing to go by.
    const bool sentTime = std::abs(landed - (target + kSeekPastAllowance)) < 5e-5;
    if (!std::isfinite(landed) || !m_landingDrawn || (!m_landingNewFrame && sentTime)) {
        if (seekFromFurtherBack())
            return;
        setDemuxerLead(m_leadBeforeSeek);
        finishSeek(landed);
        return;
    }
    // A seek on time shows a frame that starts less than one frame after the time asked for; one that
    // starts a whole frame after it comes after a frame on the time, which the decoder dropped. The
    // source's stamps are rounded (to a tick of a 90 kHz clock, or to a millisecond), so a frame's
    // length is known only to that much: a landing within it of a whole frame after the time is at
    // most one frame late, and may be on time (a time a hair after a frame's start).
    const double past = landed - target;
    const double rounding = stampRounding();
    const bool late = past > frameLength() - rounding;
    const bool wholeFrameLate = past >= frameLength() + rounding;
    // A frame more than a frame before the time is none that shows at it: the demuxer's guess went
    // past every frame after a key frame (near the end of a file without an index), and mpv stands on
    // the picture from before the seek. Read from further back, it lands.
    const bool early = landed < target - frameLength() - 0.002;
    const bool nearer = m_previousLanding < 0 || landed < m_previousLanding - 1e-4;
    // The lead that first brought the seek to where it lands now.
    if (m_previousLanding < 0 || std::abs(landed - m_previousLanding) > 1e-4)
        m_landingLead = m_demuxerLead;
    // Landed late on a key picture, the decoder took up there after dropping what the demuxer gave it
    // before: the demuxer came down past the key frame before the time, and with key frames seconds
    // apart a lead twice as long can land in the same group again, past the same key frame. Only a late
    // landing on another picture (decoded on from a key frame before it) says the source has no frame
    // between the time and it. Without the picture's kind, a longer lead that finds no nearer frame
    // says the same, and so it does for a landing that may be on time.
    const bool keyPicture = m_landingPicture == QLatin1String("I");
    const bool tryEarlier = m_landingPicture.isEmpty() ? nearer : keyPicture && (wholeFrameLate || nearer);
    if (early || (late && tryEarlier)) {
        m_previousLanding = landed;
        if (seekFromFurtherBack())
            return;
    }
    // The lead that brought the seek to its landing serves the file's other seeks; longer ones that
    // found nothing nearer (a gap between the source's frames, a landing that was on time, no picture
    // left before a time past the last) would only make each of them read more.
    setDemuxerLead(m_landingLead);
    finishSeek(landed);
}

bool MpvEffectPlayer::seekFromFurtherBack()
{
    // The landing's seek sent again with the demuxer starting further before the time; not once the
    // lead reaches over the longest groups of pictures.
    if (m_demuxerLead >= kLongestDemuxerLead)
        return false;
    setDemuxerLead(m_demuxerLead > 0 ? m_demuxerLead * 2 : kFirstDemuxerLead);
    ++m_seeksSentAgain;
    sendSeek(m_landingTarget);
    return true;
}

void MpvEffectPlayer::finishSeek(double landed)
{
    m_seekInFlight = false;
    m_seekWatch.stop();
    m_landingTarget = -1;
    m_previousLanding = -1;
    // Held still while it landed (see seekMpv): playing, it goes on from there. The picture landed on
    // is drawn first: mpv waits only a little for a frame to be drawn, and on a busy machine the main
    // thread came to draw after mpv had moved on, so the frame the seek landed on was never shown.
    if (m_state == State::Playing) {
        if (std::isfinite(landed) && m_frameSeen && !m_client->usesOpenGL()) {
            renderSoftware();
            Q_EMIT frameChanged();
        }
        setPaused(false);
    }
    if (std::isfinite(landed)) {
        m_timePos = landed;
        reportProgress();
    }
    for (const QString &stepCommand : std::exchange(m_stepsAfterSeek, {}))
        command({stepCommand});
    if (m_eof)
        m_client->getProperty(kEofReply, "eof-reached", MPV_FORMAT_FLAG);
}

void MpvEffectPlayer::takeEof(bool eof)
{
    m_eof = eof;
    // An end told while a seek is on its way may be from before it (playing reached the end just as
    // the seek was sent): taken then, it stopped a player whose seek lands far from the end. The seek
    // decides: once it has landed the flag is read again (finishSeek).
    if (m_seekInFlight)
        return;
    if (m_eof && m_fileLoaded && m_state == State::Playing && !playNextSpan()) {
        m_state = State::Stopped;
        m_startPending = false;
        reportStop();
    }
}

void MpvEffectPlayer::setDemuxerLead(double seconds)
{
    m_demuxerLead = seconds;
    setProperty("hr-seek-demuxer-offset", MpvClient::number(seconds));
}

double MpvEffectPlayer::stampRounding() const
{
    // Program and transport streams stamp their frames on a 90 kHz clock, as mpv's times are then
    // (the item's clock start is on it too): two frames' times differ by whole ticks (11.1 us), and a
    // time on the millisecond grid lies at least a tick after a frame that starts before it. Other
    // containers may keep a millisecond.
    const IM_MediaItemPtr &item = mediaItem();
    return item && seeksByGuessing(*item) ? 0.00001 : 0.001;
}

double MpvEffectPlayer::frameLength() const
{
    const double rate = mediaItem() ? mediaItem()->mediaInfo().frameRate : 0;
    return rate > 1 ? 1.0 / rate : 0.1;
}

void MpvEffectPlayer::seekVirtualPlayTime(double seconds)
{
    if (!mediaItem())
        return;
    const double virtualTime = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, m_timeline.virtualLength());
    if (m_line == Line::EditList) {
        seekMpv(virtualTime);
        return;
    }
    if (m_line == Line::Sections)
        enterSpan(m_timeline.spanAt(virtualTime));
    seekMpv(mpvFromReal(m_timeline.realFromVirtual(virtualTime)));
}

void MpvEffectPlayer::seekRealPlayTime(double seconds)
{
    if (!mediaItem())
        return;
    const double realTime = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, std::max(0.0, length()));
    if (m_line == Line::File)
        seekMpv(mpvFromReal(realTime));
    else
        seekVirtualPlayTime(m_timeline.virtualFromReal(realTime));
}

double MpvEffectPlayer::virtualProgressTime() const
{
    switch (m_line) {
    case Line::EditList:
        return m_timePos;
    case Line::Sections: {
        const TrimTimeline::Span &span = m_timeline.spans().at(m_span);
        return m_timeline.virtualStartOf(m_span) + std::clamp(realFromMpv(m_timePos) - span.start, 0.0, span.length);
    }
    case Line::File:
        break;
    }
    return m_timeline.virtualFromReal(realFromMpv(m_timePos));
}

double MpvEffectPlayer::realProgressTime() const
{
    return m_line == Line::EditList ? m_timeline.realFromVirtual(m_timePos) : realFromMpv(m_timePos);
}

double MpvEffectPlayer::length() const
{
    return mediaItem() ? mediaItem()->length() : 0;
}

// ---------------------------------------------------------------------------------------------------
// Edits

QString MpvEffectPlayer::buildGraph() const
{
    const IM_MediaItemPtr &item = mediaItem();
    if (!item || !item->hasVideo() || !m_decodeVideo)
        return {};
    EditFilterOptions options;
    options.outputSize = outputPictureSize();
    options.preview = true;
    // The picture mpv shows holds both previews, so subtitles cannot be left to mpv: they are burnt
    // into the output picture as the conversion does (a chosen embedded text stream included).
    options.burnSubtitles = true;
    const int internal = item->indexOfSelectedSubtitle();
    if (!item->useExternalSubtitle() && internal >= 0 && internal < item->mediaInfo().subtitleStreamCount()
        && isTextSubtitle(item->mediaInfo().subtitleStream(internal).fourCC))
        options.subtitleFilter = EditFilterBuilder::subtitlesFilter(item->mediaPath(), QString(), internal,
                                                                    EditFilterBuilder::externalSubtitleStyle(*item));
    const QString edit = EditFilterBuilder::videoChain(*item, options);
    const QSize box = EffectPlayerGeometry::fittedEvenSize(options.outputSize, m_settings.maxPictureSize);
    const QString fit = QStringLiteral("scale=%1:%2,setsar=1").arg(box.width()).arg(box.height());
    const QString output = edit.isEmpty() ? fit : edit + QLatin1Char(',') + fit;
    // The chain may be a small graph, but its open pads are its first input and its last output, so
    // it splices in between the split and the stack like a plain chain.
    if (!hasSourceView())
        return output;
    return QStringLiteral("[in]split[vq_edit][vq_source];[vq_edit]") + output + QStringLiteral("[vq_out];[vq_source]")
        + fit + QStringLiteral("[vq_src];[vq_out][vq_src]hstack[out]");
}

void MpvEffectPlayer::pushVideoFilter(bool force)
{
    const QString graph = buildGraph();
    if (!force && !m_graphStale && graph == m_appliedGraph)
        return;
    m_appliedGraph = graph;
    m_graphStale = false;
    m_graphStacked = graph.contains(QStringLiteral("hstack[out]"));
    if (!isValid())
        return;
    const QByteArray graphText = graph.toUtf8();
    char graphKey[] = "graph";
    char *paramKeys[] = {graphKey};
    mpv_node paramValues[1];
    paramValues[0].format = MPV_FORMAT_STRING;
    paramValues[0].u.string = const_cast<char *>(graphText.constData());
    mpv_node_list params {1, paramValues, paramKeys};

    char nameKey[] = "name", labelKey[] = "label", paramsKey[] = "params";
    char *filterKeys[] = {nameKey, labelKey, paramsKey};
    char lavfi[] = "lavfi", label[] = "vedit";
    mpv_node filterValues[3];
    filterValues[0].format = MPV_FORMAT_STRING;
    filterValues[0].u.string = lavfi;
    filterValues[1].format = MPV_FORMAT_STRING;
    filterValues[1].u.string = label;
    filterValues[2].format = MPV_FORMAT_NODE_MAP;
    filterValues[2].u.list = &params;
    mpv_node_list filterMap {3, filterValues, filterKeys};
    mpv_node filter;
    filter.format = MPV_FORMAT_NODE_MAP;
    filter.u.list = &filterMap;

    mpv_node_list chain {graph.isEmpty() ? 0 : 1, &filter, nullptr};
    mpv_node value;
    value.format = MPV_FORMAT_NODE_ARRAY;
    value.u.list = &chain;
    mpv_set_property_async(m_client->handle(), 0, "vf", MPV_FORMAT_NODE, &value);
}

void MpvEffectPlayer::sendColourCommands()
{
    const IM_MediaItemPtr &item = mediaItem();
    const EditColourValues values = EditFilterBuilder::colourValues(item->effect());
    // The graph answers a command with the last filter's answer, which is "not supported" for all but
    // the colour filter, so the replies say nothing and are not asked for.
    command({QStringLiteral("vf-command"), QStringLiteral("vedit"), QStringLiteral("brightness"),
             MpvClient::number(values.brightness)});
    command({QStringLiteral("vf-command"), QStringLiteral("vedit"), QStringLiteral("contrast"),
             MpvClient::number(values.contrast)});
    command({QStringLiteral("vf-command"), QStringLiteral("vedit"), QStringLiteral("saturation"),
             MpvClient::number(values.saturation)});
}

void MpvEffectPlayer::applyEdit(Edit edit)
{
    switch (edit) {
    case Edit::Volume:
        applyVolume();
        return;
    case Edit::Colour: {
        const QString graph = buildGraph();
        const bool sameShape = graphHasEq(graph) && graphShape(graph) == graphShape(m_appliedGraph);
        if (sameShape && m_state == State::Playing && m_fileLoaded) {
            // Live: the running graph takes the values at once; its text catches up before the next
            // seek, pause or step (mpv rebuilds the graph from its text then).
            sendColourCommands();
            m_graphStale = true;
            return;
        }
        // Paused or stopped: a new graph makes mpv filter the shown frame again.
        pushVideoFilter(true);
        return;
    }
    case Edit::Picture:
        pushVideoFilter();
        return;
    }
}

void MpvEffectPlayer::applyVolume()
{
    const IM_MediaItemPtr &item = mediaItem();
    const int percent = item ? item->effect().volume : 100;
    // mpv's volume is cubic; this makes the gain the record's percentage.
    const double mpvVolume = 100.0 * std::cbrt(std::max(0, percent) / 100.0);
    setProperty("volume", MpvClient::number(mpvVolume));
}

// ---------------------------------------------------------------------------------------------------
// Audio replacement

bool MpvEffectPlayer::changedAudioFile(const QString &path)
{
    if (!isValid() || !mediaItem() || path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // A load still running for an earlier file is answered first, so each accepted request is told once.
    finishAudioLoad(QStringLiteral("Another audio file was chosen."));
    m_audioFile = path;
    m_audioLoadPending = true;
    if (m_fileLoaded)
        addReplacementAudio();
    return true;
}

void MpvEffectPlayer::addReplacementAudio()
{
    if (m_externalAudioAdded) {
        command({QStringLiteral("audio-remove")});
        m_externalAudioAdded = false;
    }
    command({QStringLiteral("audio-add"), m_audioFile, QStringLiteral("select")}, kAudioAddReply);
    applyAudioDelay();
}

void MpvEffectPlayer::applyAudioDelay()
{
    // A replacement sound starts with the item's time line, where mpv keeps the file's own clock.
    const bool replaced = !m_audioFile.isEmpty() && m_line != Line::EditList;
    setProperty("audio-delay", MpvClient::number(replaced ? m_clockStart : 0.0));
}

void MpvEffectPlayer::finishAudioLoad(const QString &error)
{
    if (!m_audioLoadPending)
        return;
    m_audioLoadPending = false;
    if (!error.isEmpty())
        IM_Logger::error(QStringLiteral("MpvEffectPlayer: audio file %1 not loaded: %2").arg(m_audioFile, error));
    reportLoad(error);
}

void MpvEffectPlayer::clearAudioFile()
{
    m_audioFile.clear();
    applyAudioDelay();
    if (m_externalAudioAdded) {
        command({QStringLiteral("audio-remove")});
        m_externalAudioAdded = false;
        setProperty("aid", m_decodeAudio ? QStringLiteral("auto") : QStringLiteral("no"));
    }
}

// ---------------------------------------------------------------------------------------------------
// Snapshots

bool MpvEffectPlayer::snapToFile(const QString &path, int format)
{
    const IM_MediaItemPtr &item = mediaItem();
    if (format != 1 || path.isEmpty() || !item || !item->hasVideo() || !m_fileLoaded)
        return false;
    const std::uint64_t reply = kSnapshotReplyBase + m_nextSnapshot++;
    m_snapshots.insert(reply, path);
    command({QStringLiteral("screenshot-raw"), QStringLiteral("video")}, reply);
    return true;
}

void MpvEffectPlayer::takeSnapshot(const mpv_event &event)
{
    const QString path = m_snapshots.take(event.reply_userdata);
    if (path.isEmpty())
        return;
    const auto *reply = static_cast<const mpv_event_command *>(event.data);
    QImage picture;
    if (event.error >= 0 && reply && reply->result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list *map = reply->result.u.list;
        qint64 w = 0, h = 0, stride = 0;
        QByteArray pixelFormat;
        const mpv_byte_array *data = nullptr;
        for (int i = 0; i < map->num; ++i) {
            const QByteArray key(map->keys[i]);
            const mpv_node &value = map->values[i];
            if (key == "w" && value.format == MPV_FORMAT_INT64)
                w = value.u.int64;
            else if (key == "h" && value.format == MPV_FORMAT_INT64)
                h = value.u.int64;
            else if (key == "stride" && value.format == MPV_FORMAT_INT64)
                stride = value.u.int64;
            else if (key == "format" && value.format == MPV_FORMAT_STRING)
                pixelFormat = value.u.string;
            else if (key == "data" && value.format == MPV_FORMAT_BYTE_ARRAY)
                data = value.u.ba;
        }
        // "bgr0" is one little-endian 0xffRRGGBB word per pixel with the top byte unused.
        if (pixelFormat == "bgr0" && data && w > 0 && h > 0 && stride >= w * 4
            && static_cast<qint64>(data->size) >= stride * h)
            picture = QImage(static_cast<const uchar *>(data->data), int(w), int(h), int(stride), QImage::Format_RGB32)
                          .copy();
    }
    if (picture.isNull()) {
        IM_Logger::error(QStringLiteral("MpvEffectPlayer: no picture for the snapshot %1").arg(path));
        Q_EMIT snapshotWritten(path, false);
        return;
    }
    if (m_graphStacked)
        picture = picture.copy(0, 0, picture.width() / 2, picture.height());
    const QSize outputSize = outputPictureSize();
    if (!outputSize.isEmpty() && picture.size() != outputSize)
        picture = picture.scaled(outputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QPointer<MpvEffectPlayer> self(this);
    const bool queued = GlobalQueue::async([self, path, picture] {
        QSaveFile file(path);
        bool ok = file.open(QIODevice::WriteOnly);
        if (ok) {
            QImageWriter writer(&file, "jpg");
            writer.setQuality(90);
            ok = writer.write(picture) && file.commit();
        }
        if (!ok)
            IM_Logger::error(QStringLiteral("MpvEffectPlayer: cannot write the snapshot %1").arg(path));
        dispatchOnMainThread([self, path, ok] {
            if (self)
                Q_EMIT self->snapshotWritten(path, ok);
        });
    });
    if (!queued)
        Q_EMIT snapshotWritten(path, false);
}
