#include "OutputPlacer.h"

#include "AudioMediaMetaData.h"
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegSupport.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "IM_MediaItem.h"
#include "MainThread.h"
#include "MediaProbe.h"
#include "MediaTagFile.h"
#include "OutputFlush.h"
#include "OutputTags.h"
#include "VideoMediaMetaData.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Appends a line to a note.
void addLine(QString &note, const QString &line)
{
    if (line.isEmpty())
        return;
    note = note.isEmpty() ? line : note + QLatin1Char('\n') + line;
}

// Encoders and muxers move the end by a frame or so; a source whose stated length is a little off
// gives a little less. Less than four fifths, and half a second short, is a loss.
bool muchShorter(double seconds, double expected)
{
    return expected > 0 && seconds < expected * 0.8 && expected - seconds > 0.5;
}

// Seconds a file's longest picture and longest sound stream hold, from the first packet's time to the
// last one's end; nothing for a kind the file has no stream of. The durations a header states are
// taken where it states them; the packets of the other streams are read.
struct HeldSeconds
{
    std::optional<double> video;
    std::optional<double> audio;
};

std::optional<double> statedSeconds(const AVStream &stream)
{
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return double(stream.duration) * av_q2d(stream.time_base);
    // Matroska states a track's length as a tag ("00:00:04.040000000").
    if (const AVDictionaryEntry *tag = av_dict_get(stream.metadata, "DURATION", nullptr, 0)) {
        const QStringList parts = QString::fromLatin1(tag->value).split(QLatin1Char(':'));
        if (parts.size() == 3) {
            const double seconds = parts.at(0).toDouble() * 3600 + parts.at(1).toDouble() * 60 + parts.at(2).toDouble();
            if (seconds > 0)
                return seconds;
        }
    }
    return std::nullopt;
}

std::optional<HeldSeconds> heldSecondsOf(const QString &path, const MediaProbe::Limits &limits)
{
    FFmpeg::Interrupt interrupt(limits);
    const FFmpeg::InputPtr format = FFmpeg::openInput(path, interrupt);
    if (!format || ((format->ctx_flags & AVFMTCTX_NOHEADER) && avformat_find_stream_info(format.get(), nullptr) < 0))
        return std::nullopt;
    struct Span
    {
        double first = std::numeric_limits<double>::max();
        double end = std::numeric_limits<double>::lowest();
    };
    std::vector<std::optional<double>> held(format->nb_streams);
    std::vector<Span> spans(format->nb_streams);
    bool read = false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream *st = format->streams[i];
        const AVMediaType type = st->codecpar->codec_type;
        const bool kept = !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)
            && (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO);
        if (kept)
            held[i] = statedSeconds(*st);
        st->discard = kept && !held[i] ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        read = read || (kept && !held[i]);
    }
    if (read) {
        FFmpeg::PacketPtr packet(av_packet_alloc());
        while (packet && !interrupt.fired() && av_read_frame(format.get(), packet.get()) >= 0) {
            const unsigned i = unsigned(packet->stream_index);
            const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (i < spans.size() && pts != AV_NOPTS_VALUE) {
                const double unit = av_q2d(format->streams[i]->time_base);
                spans[i].first = std::min(spans[i].first, double(pts) * unit);
                spans[i].end = std::max(spans[i].end, double(pts + std::max<std::int64_t>(packet->duration, 0)) * unit);
            }
            av_packet_unref(packet.get());
        }
        if (interrupt.fired())
            return std::nullopt;
    }
    HeldSeconds result;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *st = format->streams[i];
        if (st->discard == AVDISCARD_ALL && !held[i])
            continue; // neither a picture nor a sound
        const double seconds = held[i] ? *held[i] : std::max(0.0, spans[i].end - spans[i].first);
        std::optional<double> &kind = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? result.video : result.audio;
        kind = std::max(kind.value_or(0.0), seconds);
    }
    return result;
}

// ffmpeg ends with 0 for outputs that hold less than the job asked for: a source that breaks off
// before its first packet gives a file with no stream at all, an undecodable picture one without
// video (or with a picture stream that holds no frame), and a source cut short (or damaged past some
// point) but stating its full length gives a file of what could be read; a picture whose pieces were
// lost at their seeks gives a picture stream much shorter than its sound. No stream, or no picture
// where one was asked for, fails the job (the error); a missing sound, or a file or a stream much
// shorter than the job was to encode, is a note.
QString checkStreams(const OutputPlacer::Request &request, QString *note)
{
    MediaProbe::ProbeError error = MediaProbe::ProbeError::None;
    const auto counts = MediaProbe::usableStreamCounts(request.temporary,
                                                       MediaProbe::Limits::within(std::chrono::seconds(30)), &error);
    if (error == MediaProbe::ProbeError::TimedOut || error == MediaProbe::ProbeError::Cancelled)
        return {}; // nothing known against the output
    const int video = counts ? counts->video : 0;
    const int audio = counts ? counts->audio : 0;
    if (video == 0 && audio == 0)
        return QStringLiteral("The converted file holds no video or audio");
    // A frame or so of picture is no picture made.
    constexpr double kNothing = 0.1;
    const std::optional<HeldSeconds> held
        = heldSecondsOf(request.temporary, MediaProbe::Limits::within(std::chrono::seconds(60)));
    const bool noPicture
        = video == 0 || (held && held->video && *held->video < kNothing && request.expectedVideoSeconds > kNothing);
    if (request.expectVideo && noPicture)
        return OutputPlacer::noPictureReason();
    if (request.expectAudio && audio == 0)
        addLine(*note, QStringLiteral("Converted; the audio could not be read"));
    const double seconds = counts ? counts->duration : 0;
    const double expected = request.expectedSeconds;
    const auto shortBy = [&](const char *what, std::optional<double> stream, double asked) {
        if (!stream || !muchShorter(*stream, asked))
            return false;
        IM_Logger::info(QStringLiteral("%1 holds %2 s of %3 of the %4 s it was to hold")
                            .arg(request.output, QString::number(*stream, 'f', 2), QLatin1String(what),
                                 QString::number(asked, 'f', 2)));
        return true;
    };
    const bool fileShort = seconds > 0 && muchShorter(seconds, expected);
    if (fileShort)
        IM_Logger::info(QStringLiteral("%1 holds %2 s of the %3 s it was to hold")
                            .arg(request.output, QString::number(seconds, 'f', 2), QString::number(expected, 'f', 2)));
    const bool pictureShort
        = held && request.expectVideo && shortBy("picture", held->video, request.expectedVideoSeconds);
    const bool soundShort = held && request.expectAudio && shortBy("sound", held->audio, request.expectedAudioSeconds);
    const QString shortNote
        = QStringLiteral("Converted; the result is much shorter than the source, which may be cut short or damaged");
    if (fileShort)
        addLine(*note, shortNote);
    else if (pictureShort || soundShort) // a trim's stream says so in the trim's own words (see TrimSectionCheck)
        addLine(*note, request.trimCheck.sections.isEmpty() ? shortNote : TrimSectionCheck::shortSectionNote());
    return {};
}

// What the worker cannot write goes into the hidden file: the VR boxes (without them the file is not
// what the row says: an error), the source's cover, then the kept tags (which may bring a cover of
// their own). A cover or tags that cannot be written leave a sound file: a note.
QString completeFile(const OutputPlacer::Request &request, QString *note)
{
    if (QString why;
        request.spherical && !SphericalVideoBoxes::writeToFile(request.temporary, *request.spherical, &why))
        return QStringLiteral("Cannot write the VR video metadata into %1: %2").arg(request.output, why);
    if (!request.tagSource.isEmpty()) {
        const QByteArray cover = request.takeCover ? OutputPlacer::coverOf(request.tagSource) : QByteArray();
        if (QString why; !MediaTagFile::writeCarriedOver(request.temporary, cover, request.tagSource, &why)) {
            IM_Logger::error(QStringLiteral("Cannot write the cover and tags of %1 into %2: %3")
                                 .arg(request.tagSource, request.output, why));
            addLine(*note, QStringLiteral("Converted; the cover was not written"));
        }
    }
    if (QString why; request.tags && !MediaTagFile::write(request.temporary, *request.tags, &why)) {
        IM_Logger::error(QStringLiteral("Cannot write the tags into %1: %2").arg(request.output, why));
        addLine(*note, QStringLiteral("Converted; the tags were not written"));
    }
    return {};
}

void removeTemporaries(const OutputPlacer::Request &request)
{
    QFile::remove(request.temporary);
    for (const auto &[temporary, final] : request.sideFiles)
        QFile::remove(temporary);
}

// The file whose cover and tags a conversion carries over: the source, or a merge's first source
// (whose tags the merge keeps). A disc title has none.
QString tagSourceOf(const IM_MediaItem &item)
{
    const IM_MediaItem *source = &item;
    if (item.isGroup()) {
        const auto &children = item.children();
        source = children.isEmpty() ? nullptr : children.first().get();
    }
    if (!source || source->ifoFileInfo())
        return {};
    return source->mediaPath();
}

} // namespace

OutputPlacer::Request OutputPlacer::requestFor(const IM_MediaItem &item, const ConvertJob &job,
                                               const QString &outputFile, const tagEncodeParamEx &effective,
                                               bool keepMetadata)
{
    Request request;
    request.temporary = job.temporaryOutput;
    request.output = outputFile;
    request.sideFiles = job.sideFiles;
    request.expectedSeconds = job.duration;
    request.expectedVideoSeconds = job.videoSeconds;
    request.expectedAudioSeconds = job.audioSeconds;
    request.trimCheck = job.trimCheck;
    request.notes = job.notes;
    if (const QString leftOut = ConvertArgumentBuilder::subtitlesLeftOutNote(item); !leftOut.isEmpty())
        request.notes << leftOut;
    request.expectVideo = !effective.VideoDisable;
    request.expectAudio = !effective.AudioDisable;
    // A VR video carries its projection and stereo layout as boxes the worker cannot write.
    if (!effective.VideoDisable && SphericalVideoBoxes::canCarryBoxes(outputFile)) {
        const auto *catalogue = EncFormatMgr::sharedManager();
        const FormatItemPtr format = catalogue ? catalogue->formatItemForID(item.formatId()) : nullptr;
        request.spherical = SphericalVideoBoxes::layoutForConversion(item, format && format->isVR());
    }
    request.tags = OutputTags::fileTags(item, outputFile);
    // The worker maps the picture and the sound alone, and its muxer drops the atoms it has no name
    // for (cast, rating, freeform): the cover and those atoms go with the tags, unless the tags the
    // user kept bring a cover of their own (written after, they stand over the source's).
    const bool keptCover = OutputTags::isKeptForEncoding(item) && !item.id3Info().picturePath.isEmpty();
    if (keepMetadata && MediaTagFile::isSupported(outputFile)) {
        request.tagSource = tagSourceOf(item);
        request.takeCover = !keptCover;
    }
    return request;
}

OutputPlacer::Result OutputPlacer::place(const Request &request, const std::atomic<bool> &cancelled)
{
    Result result;
    const auto stopped = [&] {
        if (!cancelled.load())
            return false;
        removeTemporaries(request);
        result.cancelled = true;
        return true;
    };
    const auto fail = [&](const QString &why) {
        removeTemporaries(request);
        result.error = why;
        return result;
    };
    if (stopped())
        return result;
    // The disk takes the last of the file while it is probed.
    OutputFlush::toDisk(request.temporary, OutputFlush::What::StartWriteback);
    QString note;
    if (const QString why = checkStreams(request, &note); !why.isEmpty())
        return fail(why);
    // A trim's section the source does not hold comes out empty or short without a word from ffmpeg.
    if (const QString trimNote = request.trimCheck.note();
        !trimNote.isEmpty() && !note.split(QLatin1Char('\n')).contains(trimNote))
        note = note.isEmpty() ? trimNote : trimNote + QLatin1Char('\n') + note;
    if (stopped())
        return result;
    if (const QString why = completeFile(request, &note); !why.isEmpty())
        return fail(why);
    for (const QString &line : request.notes)
        addLine(note, line);
    if (const int code = OutputFlush::toDisk(request.temporary, OutputFlush::What::File))
        return fail(QStringLiteral("Cannot write %1: %2").arg(request.output, OutputFlush::errorText(code)));
    // The last moment a cancel counts: after the rename the output is the new file (a file it replaced
    // is gone), and removing it would lose both.
    if (stopped())
        return result;
    const QFileInfo existing(request.output);
    result.replaced = existing.exists() || existing.isSymLink();
    if (const int code = OutputFlush::rename(request.temporary, request.output))
        return fail(
            QStringLiteral("Cannot move the result to %1: %2").arg(request.output, OutputFlush::errorText(code)));
    result.placed << request.output;
    QString sideNote;
    for (const auto &[temporary, final] : request.sideFiles) {
        int code = OutputFlush::toDisk(temporary, OutputFlush::What::File);
        if (code == 0)
            code = OutputFlush::rename(temporary, final);
        if (code == 0) {
            result.placed << final;
            continue;
        }
        IM_Logger::error(
            QStringLiteral("Cannot move %1 to %2: %3").arg(temporary, final, OutputFlush::errorText(code)));
        QFile::remove(temporary);
        sideNote = QStringLiteral("Converted; the subtitle was not written");
    }
    addLine(note, sideNote);
    // The renames themselves reach the disk with the folder. The files are in place by now: a failed
    // folder flush keeps them and says so.
    if (const int code = OutputFlush::toDisk(request.output, OutputFlush::What::Folder)) {
        IM_Logger::error(
            QStringLiteral("Cannot flush the folder of %1: %2").arg(request.output, OutputFlush::errorText(code)));
        addLine(note, OutputFlush::mayNotBeOnDiskNote());
    }
    result.note = note;
    return result;
}

QByteArray OutputPlacer::coverOf(const QString &path)
{
    FFmpeg::Interrupt interrupt(MediaProbe::Limits::within(std::chrono::seconds(30)));
    const FFmpeg::InputPtr format = FFmpeg::openInput(path, interrupt);
    if (!format)
        return {};
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->attached_pic.size > 0)
            return QByteArray(reinterpret_cast<const char *>(stream->attached_pic.data), stream->attached_pic.size);
    }
    return {};
}

qint64 OutputPlacer::addedBytes(const Request &request)
{
    qint64 bytes = 0;
    if (!request.tagSource.isEmpty()) {
        // An MP4 source's tag atoms bound what it hands over beside its cover; another source hands
        // over its cover alone.
        const qint64 cover = coverOf(request.tagSource).size();
        const qint64 atoms = std::max<qint64>(0, MediaTagFile::tagBytesOf(request.tagSource) - cover);
        bytes = (request.takeCover ? cover : 0) + atoms;
    }
    QString picture;
    if (const auto video = std::dynamic_pointer_cast<const VideoMediaMetaData>(request.tags))
        picture = video->artworkPath.isEmpty() ? video->banner : video->artworkPath;
    else if (const auto music = std::dynamic_pointer_cast<const AudioMediaMetaData>(request.tags))
        picture = music->artworkPath;
    if (!picture.isEmpty() && QFileInfo(picture).isFile())
        bytes += QFileInfo(picture).size();
    // The boxes around them, and the kept texts.
    constexpr qint64 kTagBoxes = 2048;
    return bytes > 0 || request.tags ? bytes + kTagBoxes : 0;
}

QString OutputPlacer::noPictureReason()
{
    return QStringLiteral("The converted file holds no picture: the source's video could not be read");
}

QString OutputPlacer::withLateCancelNote(const QString &note, bool replaced)
{
    const QString late = QStringLiteral("Converted; the cancel came too late");
    const QString gone = QStringLiteral("Converted; the cancel came too late and the earlier file was replaced");
    const QStringList lines = note.split(QLatin1Char('\n'));
    if (lines.contains(late) || lines.contains(gone))
        return note;
    QString result = note;
    addLine(result, replaced ? gone : late);
    return result;
}

OutputPlacer::~OutputPlacer()
{
    // A result its task never took (the task was let go while it was put in place) is told in the log.
    const auto result = take();
    if (!result || result->cancelled)
        return;
    if (!result->error.isEmpty())
        IM_Logger::error(QStringLiteral("Conversion to %1 failed: %2").arg(m_request.output, result->error));
    else if (!result->note.isEmpty())
        IM_Logger::info(QStringLiteral("Conversion to %1 succeeded: %2").arg(m_request.output, result->note));
    else
        IM_Logger::info(QStringLiteral("Conversion to %1 succeeded").arg(m_request.output));
}

void OutputPlacer::start(Request request, std::function<void()> done)
{
    m_request = std::move(request);
    *m_cancel = false;
    auto promise = std::make_shared<std::promise<Result>>();
    // Set before the work runs: without the pool (the app is ending) it runs here and now.
    m_result = promise->get_future().share();
    auto job = [promise, request = m_request, cancel = m_cancel, done = std::move(done)] {
        promise->set_value(place(request, *cancel));
        dispatchOnMainThread(done);
    };
    if (!GlobalQueue::async(job))
        job();
}

void OutputPlacer::wait() const
{
    if (m_result.valid())
        m_result.wait();
}

std::optional<OutputPlacer::Result> OutputPlacer::take()
{
    if (!m_result.valid())
        return std::nullopt;
    Result result;
    try {
        result = m_result.get();
    } catch (const std::future_error &) {
        // Dropped unrun: the app is ending.
        removeTemporaries(m_request);
        result.error = QStringLiteral("The engine stopped before the result was in place");
    }
    m_result = {};
    // Asked to stop after the output took its name (while the rest was put in place, or once it was
    // done and its end not yet taken): it stays, and says the cancel came too late.
    if (!result.cancelled && result.error.isEmpty() && m_cancel->load())
        result.note = withLateCancelNote(result.note, result.replaced);
    return result;
}
