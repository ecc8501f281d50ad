/*
 * Wraps the FFmpeg calls a probe needs: opening a container, finding its streams, and turning
 * codec ids, rotation and language codes into plain values. openInput installs the log callback
 * and the Interrupt before it touches the file; findStreams then takes that reader with the same
 * path and Interrupt, and may put a new reader in its place. Stream pointers and the results of
 * pictureStream and timeLineStart should therefore be taken after findStreams. The callback's
 * table of repeated messages is shared by the whole process and guarded by a mutex.
 */
#include "FFmpegSupport.h"

#include "FourCC.h"
#include "IM_Logger.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace FFmpeg {

namespace {

// The library says the same for every file of a kind it cannot read ("moov atom not found"): each
// message is logged a few times a minute at most, so that a large import of such files cannot rotate
// the session's history out of the log.
constexpr int kRepeatsLogged = 5;
// The window is fixed, not sliding: it starts at a message's first occurrence and is renewed by
// the first one that comes after it has run out.
constexpr qint64 kRepeatWindowMs = 60000;

struct Repeats
{
    // Counts the messages held back as well as those logged, so the excess over kRepeatsLogged is
    // the number held back.
    int seen = 0;
    QElapsedTimer window;
};

// FFmpeg may call this from several threads at once, so the table is touched only under the mutex,
// while formatting and logging stay outside it.
void logCallback(void *avcl, int level, const char *format, va_list args)
{
    // FFmpeg's levels fall as severity rises: errors and worse pass, warnings and chatter are
    // dropped.
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    // Starts at 1 on each call, so a message gets its "[demuxer @ address]" prefix even if the one
    // before it had no line end.
    int printPrefix = 1;
    av_log_format_line2(avcl, level, format, args, line, sizeof(line), &printPrefix);
    QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty())
        return;
    // "[mov,mp4,... @ 0x55d0c1a0] ...": the address differs for every file.
    static const QRegularExpression address(QStringLiteral(" @ 0x[0-9a-fA-F]+\\]"));
    text.replace(address, QStringLiteral("]"));
    static std::mutex mutex;
    static QHash<QString, Repeats> repeats;
    int unlogged = 0;
    {
        std::lock_guard lock(mutex);
        // Must come before the reference below is taken, since clearing would leave it dangling.
        // The table holds at most 1001 texts; a clear also forgets the counts not yet reported.
        if (repeats.size() > 1000 && !repeats.contains(text))
            repeats.clear(); // messages that name their files never repeat: keep the table small
        Repeats &r = repeats[text];
        // A new entry's timer is not valid yet, so its window opens here with nothing to report.
        // For a text seen 12 times in its window, 5 were logged, and the first one after the
        // window reports the other 7.
        if (!r.window.isValid() || r.window.elapsed() > kRepeatWindowMs) {
            unlogged = std::max(0, r.seen - kRepeatsLogged);
            r.seen = 0;
            r.window.start();
        }
        if (++r.seen > kRepeatsLogged)
            return;
    }
    if (unlogged > 0)
        text += QStringLiteral(" (and %1 more times before, not logged)").arg(unlogged);
    // Written after the lock is released, so a slow log does not hold up other threads that have
    // messages.
    IM_Logger::debug(QStringLiteral("ffmpeg: ") + text);
}

} // namespace

void initialise()
{
    static std::once_flag once;
    // The callback is global to the library; call_once lets threads that open files at the same
    // time all come through here.
    std::call_once(once, [] { av_log_set_callback(logCallback); });
}

// The context keeps a bare pointer to this object, so the Interrupt must stay at its address for
// as long as the context may read.
void Interrupt::install(AVFormatContext *ctx)
{
    ctx->interrupt_callback.callback = &Interrupt::callback;
    ctx->interrupt_callback.opaque = this;
}

int Interrupt::callback(void *opaque)
{
    // A nonzero answer makes FFmpeg give up the blocking operation it is in.
    return static_cast<const Interrupt *>(opaque)->fired() ? 1 : 0;
}

// The caller keeps ownership of the options and frees what is left: FFmpeg replaces the dictionary
// with the entries it did not use. errorCode may be null, and is left untouched if no context
// could be allocated.
InputPtr openInput(const QString &path, Interrupt &interrupt, const AVInputFormat *format, AVDictionary **options,
                   int *errorCode)
{
    initialise();
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return {};
    // The context is allocated by hand for this: opening already reads the file, and those reads
    // must be interruptible too.
    interrupt.install(raw);
    const QByteArray file = path.toUtf8();
    const int rc = avformat_open_input(&raw, file.constData(), format, options);
    if (errorCode)
        *errorCode = rc;
    if (rc < 0)
        return {}; // avformat_open_input frees the context on failure
    return InputPtr(raw);
}

// Tries the fixed table first, then the PCM range, the container's own tag, and last the codec's
// name. The table wins over the tag so that a codec gets the same code whatever container it came
// from.
std::uint32_t fourCCForCodec(AVCodecID id, std::uint32_t tag)
{
    const char *text = nullptr;
    switch (id) {
    case AV_CODEC_ID_H264:
        text = "H264";
        break;
    case AV_CODEC_ID_HEVC:
        text = "HEVC";
        break;
    case AV_CODEC_ID_MPEG1VIDEO:
        text = "MPG1";
        break;
    case AV_CODEC_ID_MPEG2VIDEO:
        text = "MPG2";
        break;
    case AV_CODEC_ID_MPEG4:
        text = "MP4V";
        break;
    case AV_CODEC_ID_MSMPEG4V3:
        text = "DIV3";
        break;
    case AV_CODEC_ID_H263:
        text = "H263";
        break;
    case AV_CODEC_ID_FLV1:
        text = "FLV1";
        break;
    case AV_CODEC_ID_VP6:
    case AV_CODEC_ID_VP6F:
    case AV_CODEC_ID_VP6A:
        text = "VP60";
        break;
    case AV_CODEC_ID_VP8:
        text = "VP80";
        break;
    case AV_CODEC_ID_VP9:
        text = "VP90";
        break;
    case AV_CODEC_ID_AV1:
        text = "AV01";
        break;
    case AV_CODEC_ID_MJPEG:
        text = "MJPG";
        break;
    case AV_CODEC_ID_DVVIDEO:
        text = "DVSD";
        break;
    case AV_CODEC_ID_WMV1:
        text = "WMV1";
        break;
    case AV_CODEC_ID_WMV2:
        text = "WMV2";
        break;
    case AV_CODEC_ID_WMV3:
        text = "WMV3";
        break;
    case AV_CODEC_ID_VC1:
        text = "WVC1";
        break;
    case AV_CODEC_ID_THEORA:
        text = "THEO";
        break;
    case AV_CODEC_ID_RV30:
        text = "RV30";
        break;
    case AV_CODEC_ID_RV40:
        text = "RV40";
        break;
    case AV_CODEC_ID_SVQ1:
        text = "SVQ1";
        break;
    case AV_CODEC_ID_SVQ3:
        text = "SVQ3";
        break;
    case AV_CODEC_ID_CINEPAK:
        text = "CVID";
        break;
    case AV_CODEC_ID_PRORES:
        text = "apcn";
        break;
    case AV_CODEC_ID_PNG:
        // Shorter codes are padded with spaces to four characters.
        text = "PNG ";
        break;
    case AV_CODEC_ID_GIF:
        text = "GIF ";
        break;
    case AV_CODEC_ID_RAWVIDEO:
        text = "RAW ";
        break;
    case AV_CODEC_ID_AAC:
        text = "AAC ";
        break;
    case AV_CODEC_ID_MP3:
        text = "MP3 ";
        break;
    case AV_CODEC_ID_MP2:
        text = "MP2 ";
        break;
    case AV_CODEC_ID_MP1:
        text = "MP1 ";
        break;
    case AV_CODEC_ID_AC3:
        text = "AC3 ";
        break;
    case AV_CODEC_ID_EAC3:
        text = "EAC3";
        break;
    case AV_CODEC_ID_DTS:
        text = "DTS ";
        break;
    case AV_CODEC_ID_OPUS:
        text = "OPUS";
        break;
    case AV_CODEC_ID_VORBIS:
        text = "VORB";
        break;
    case AV_CODEC_ID_FLAC:
        text = "FLAC";
        break;
    case AV_CODEC_ID_ALAC:
        text = "ALAC";
        break;
    case AV_CODEC_ID_WMAV1:
        text = "WMA1";
        break;
    case AV_CODEC_ID_WMAV2:
        text = "WMA2";
        break;
    case AV_CODEC_ID_AMR_NB:
        text = "AMRN";
        break;
    case AV_CODEC_ID_AMR_WB:
        text = "AMRW";
        break;
    case AV_CODEC_ID_COOK:
        text = "COOK";
        break;
    case AV_CODEC_ID_RA_144:
        text = "RA14";
        break;
    case AV_CODEC_ID_RA_288:
        text = "RA28";
        break;
    case AV_CODEC_ID_APE:
        text = "APE ";
        break;
    case AV_CODEC_ID_TTA:
        text = "TTA ";
        break;
    case AV_CODEC_ID_WAVPACK:
        text = "WV  ";
        break;
    case AV_CODEC_ID_SUBRIP:
    case AV_CODEC_ID_TEXT:
        text = "SRT ";
        break;
    case AV_CODEC_ID_ASS:
    case AV_CODEC_ID_SSA:
        text = "ASS ";
        break;
    case AV_CODEC_ID_MOV_TEXT:
        text = "TX3G";
        break;
    case AV_CODEC_ID_WEBVTT:
        text = "VTT ";
        break;
    case AV_CODEC_ID_DVD_SUBTITLE:
        text = "DVDS";
        break;
    case AV_CODEC_ID_DVB_SUBTITLE:
        text = "DVBS";
        break;
    case AV_CODEC_ID_HDMV_PGS_SUBTITLE:
        text = "PGS ";
        break;
    case AV_CODEC_ID_MICRODVD:
    case AV_CODEC_ID_SUBVIEWER:
    case AV_CODEC_ID_SUBVIEWER1:
        text = "SUB ";
        break;
    case AV_CODEC_ID_SAMI:
        text = "SAMI";
        break;
    default:
        break;
    }
    // Relies on the order of FFmpeg's enum, where the PCM formats lie together ahead of the ADPCM
    // ones.
    if (!text && id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT)
        text = "PCM ";
    if (text)
        return StringToFourCC(QString::fromLatin1(text));
    if (tag != 0 && !FourCCToString(tag).isEmpty())
        return tag;
    const char *name = avcodec_get_name(id);
    // With no usable tag, "nellymoser" gives "NELL". Codecs whose names share their first four
    // letters get the same code.
    return StringToFourCC(QString::fromLatin1(name).left(4).toUpper());
}

// Gives the clockwise turn as 0, 90, 180 or 270. A display matrix takes precedence over the
// "rotate" tag.
int streamRotation(const AVStream *stream)
{
    double theta = 0;
    const auto *matrix
        = reinterpret_cast<const int32_t *>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix) {
        // FFmpeg reports the matrix's angle counterclockwise, hence the sign.
        theta = -av_display_rotation_get(matrix);
    } else if (const AVDictionaryEntry *rotate = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
        theta = std::atof(rotate->value);
    }
    // A degenerate matrix gives NaN, which must not reach the rounding below.
    if (!std::isfinite(theta))
        return 0;
    // Brings the angle into -0.9 up to 359.1, so that -90 becomes 270 and 359.5 becomes -0.5
    // rather than nearly a full turn.
    theta -= 360.0 * std::floor(theta / 360.0 + 0.9 / 360.0);
    // The remainder folds a rounded-up full turn back: 350 / 90 rounds to 4, which becomes 0.
    const int quarter = int(std::lround(theta / 90.0)) % 4;
    return quarter * 90;
}

QString languageName(const QString &code)
{
    if (code.isEmpty() || code.compare(QLatin1String("und"), Qt::CaseInsensitive) == 0)
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(code.toLower());
    // A code Qt does not know is shown as it stands rather than lost.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return code;
    return QLocale::languageToString(language);
}

QString errorString(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return QString::fromUtf8(text);
}

namespace {

// A picture stream whose size the reader found: one it read packets of, or whose header gave it.
// (A stream left without a size was given the file's start as its own, which says nothing.)
bool givesPicture(const AVStream *st)
{
    // Cover art is a video stream to FFmpeg too, and is ruled out by its disposition.
    return st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)
        && st->codecpar->codec_id != AV_CODEC_ID_NONE && st->codecpar->width > 0 && st->codecpar->height > 0;
}

// A picture stream left without a size where no picture stream has one: the file's picture lies
// further in. (A recording of one service of a broadcast may list the other services' pictures, which
// never come: its own picture is found, and nothing more is looked for.)
bool lacksPicture(const AVFormatContext &format)
{
    bool unsized = false;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream *st = format.streams[i];
        if (givesPicture(st))
            return false;
        unsized = unsized
            || (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)
                && st->codecpar->codec_id != AV_CODEC_ID_NONE);
    }
    // Still false where there is no picture stream at all, so a file of sound alone is not read a
    // second time.
    return unsized;
}

} // namespace

// Returns whether stream details were found. On success of the wider pass ctx holds a different
// reader and the old one is closed, so pointers into it are dead; otherwise ctx stays as it was. A
// null ctx, as from a failed openInput, gives false.
bool findStreams(InputPtr &ctx, const QString &path, Interrupt &interrupt, bool *widened)
{
    if (widened)
        *widened = false;
    if (!ctx)
        return false;
    // Whether the container finds its streams as it reads (the flag is gone once they are found).
    const bool readsForStreams = ctx->ctx_flags & AVFMTCTX_NOHEADER;
    const bool found = avformat_find_stream_info(ctx.get(), nullptr) >= 0;
    if (interrupt.fired() || !readsForStreams || !lacksPicture(*ctx))
        return found;
    // The streams' details cannot be looked for again on the same reader: a new one reads further.
    // The reader as it was asked for (its flags, a wider reach), but for how far it looks.
    AVDictionary *options = nullptr;
    av_dict_set_int(&options, "fflags", ctx->flags, 0);
    // FFmpeg takes this in microseconds, hence AV_TIME_BASE. The maximum keeps a caller's wider
    // reach from being narrowed.
    av_dict_set_int(&options, "analyzeduration",
                    std::max(ctx->max_analyze_duration, kLatePictureWindow.seconds * AV_TIME_BASE), 0);
    av_dict_set_int(&options, "probesize", std::max(ctx->probesize, kLatePictureWindow.bytes), 0);
    // Passing the format already found skips detection, and the same Interrupt keeps both passes
    // under one limit.
    InputPtr wide = openInput(path, interrupt, ctx->iformat, &options);
    av_dict_free(&options);
    // A second pass that fails, is interrupted or still finds no picture is thrown away, and the
    // first pass's result stands.
    if (!wide || avformat_find_stream_info(wide.get(), nullptr) < 0 || interrupt.fired() || lacksPicture(*wide))
        return found;
    ctx = std::move(wide);
    if (widened)
        *widened = true;
    return true;
}

QStringList latePictureOptions()
{
    // The same window as findStreams uses, as command-line arguments; FFmpeg's tools apply them to
    // an input when they stand before its -i.
    return {QStringLiteral("-analyzeduration"), QString::number(kLatePictureWindow.seconds * AV_TIME_BASE),
            QStringLiteral("-probesize"), QString::number(kLatePictureWindow.bytes)};
}

// Prefers the first sized picture stream marked as default, then the first sized one, and gives -1
// if there is none.
int pictureStream(const AVFormatContext &format)
{
    int first = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream *st = format.streams[i];
        if (!givesPicture(st))
            continue;
        if (st->disposition & AV_DISPOSITION_DEFAULT)
            return int(i);
        if (first < 0)
            first = int(i);
    }
    return first;
}

std::int64_t timeLineStart(const AVFormatContext &format)
{
    const int index = pictureStream(format);
    const AVStream *st = index >= 0 ? format.streams[index] : nullptr;
    // The container's start is the fallback, and may itself be AV_NOPTS_VALUE, so callers must be
    // ready for that.
    if (!st || st->start_time == AV_NOPTS_VALUE)
        return format.start_time;
    // Converts to microseconds, the unit of the container's start: 126000 at 1/90000 becomes
    // 1400000.
    return av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q);
}

} // namespace FFmpeg
