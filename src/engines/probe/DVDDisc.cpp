/*
 * Reads the title structure of a DVD image or folder through libdvdread and presents a title as
 * one continuous byte stream that FFmpeg can demux. open finds the root and has readTitles turn
 * the disc's tables into titles with chapters, cells and tracks. A TitleStream then joins a list
 * of cells, the whole title's or those picked by cellsWithin, and serves them through AVIO
 * callbacks. openTitle puts FFmpeg's demuxer on top of such a stream.
 */
#include "DVDDisc.h"

#include "IM_Logger.h"

#include <dvdread/ifo_read.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void logDvdread(void *, dvd_logger_level_t level, const char *format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    // libdvdread reports the missing CSS library of every unencrypted disc: debug level only.
    const QString text = QStringLiteral("dvdread: ") + QString::fromUtf8(line).trimmed();
    if (level == DVD_LOGGER_LEVEL_ERROR)
        IM_Logger::debug(text);
}

const dvd_logger_cb kLogger = {logDvdread};

// Each half of the byte is one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
int bcd(std::uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

double seconds(const dvd_time_t &t)
{
    // The top two bits of the frame byte give the rate and the other six the frame count in BCD.
    // 0x52 is rate code 1 with 12 frames, so 12 / 25 = 0.48 s. With an unknown rate code the
    // frames are dropped and whole seconds remain.
    const int rateCode = (t.frame_u & 0xc0) >> 6;
    const double fps = rateCode == 1 ? 25.0 : (rateCode == 3 ? 30000.0 / 1001.0 : 0.0);
    const double frames = bcd(t.frame_u & 0x3f);
    return bcd(t.hour) * 3600.0 + bcd(t.minute) * 60.0 + bcd(t.second) + (fps > 0 ? frames / fps : 0.0);
}

// A disc names a track's language by its two-letter code ("en"); files name it by the three-letter
// one ("eng", the bibliographic form where there are two: "fre", "ger"), the only form an MP4 or MOV
// can hold, so the track's language goes with it into every output. A code no language answers to
// stays as the disc gives it.
QString languageCode(std::uint16_t code)
{
    // The first letter is in the high byte: 0x656e is "en". Anything but two lowercase letters,
    // such as an unset zero code, gives an empty string.
    const char a = char(code >> 8);
    const char b = char(code & 0xff);
    if (a < 'a' || a > 'z' || b < 'a' || b > 'z')
        return {};
    const QString twoLetters = QString(QLatin1Char(a)) + QLatin1Char(b);
    const QLocale::Language language = QLocale::codeToLanguage(twoLetters);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return twoLetters;
    const QString threeLetters = QLocale::languageToCode(language, QLocale::ISO639Alpha3);
    return threeLetters.size() == 3 ? threeLetters : twoLetters;
}

} // namespace

std::unique_ptr<DVDDisc> DVDDisc::open(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    QString root;
    bool iso = false;
    if (info.isFile()) {
        if (suffix == QLatin1String("iso")) {
            root = info.absoluteFilePath();
            iso = true;
        } else if (suffix == QLatin1String("ifo") || suffix == QLatin1String("bup")) {
            root = info.absolutePath(); // libdvdread reads the files of a VIDEO_TS folder directly
        } else {
            return {};
        }
    } else if (info.isDir()) {
        root = info.absoluteFilePath();
    } else {
        return {};
    }

    // From here on each early return destroys the disc, and the destructor closes whatever was
    // opened by then.
    std::unique_ptr<DVDDisc> disc(new DVDDisc);
    disc->m_root = root;
    disc->m_iso = iso;
    disc->m_reader = DVDOpen2(nullptr, &kLogger, root.toUtf8().constData());
    if (!disc->m_reader)
        return {};
    // Number 0 is the disc-wide information file, whose table lists the titles of all title sets.
    disc->m_vmg = ifoOpen(disc->m_reader, 0);
    if (!disc->m_vmg || !disc->m_vmg->tt_srpt)
        return {};
    disc->readTitles();
    if (disc->m_titles.isEmpty())
        return {};
    return disc;
}

DVDDisc::~DVDDisc()
{
    // The information files were opened through the reader, so they are closed before it. An entry
    // is null where a title set could not be opened.
    for (auto &[number, ifo] : m_vts) {
        if (ifo)
            ifoClose(ifo);
    }
    if (m_vmg)
        ifoClose(m_vmg);
    if (m_reader)
        DVDClose(m_reader);
}

QString DVDDisc::volumeName() const
{
    // Room for 32 characters and the terminator. The UDF name is tried first, then the ISO 9660
    // one.
    char name[33] = {};
    if (m_reader && DVDUDFVolumeInfo(m_reader, name, sizeof(name), nullptr, 0) == 0 && name[0])
        return QString::fromLatin1(name).trimmed();
    if (m_reader && DVDISOVolumeInfo(m_reader, name, sizeof(name), nullptr, 0) == 0 && name[0])
        return QString::fromLatin1(name).trimmed();
    // With no volume name the path supplies one: a folder FILM/VIDEO_TS gives "FILM", and film.iso
    // gives "film".
    QFileInfo root(m_root);
    if (root.fileName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0)
        root = QFileInfo(root.absolutePath());
    return root.completeBaseName();
}

int DVDDisc::titleSetOfPath(const QString &path)
{
    // "VTS_03_1.VOB" gives 3. VIDEO_TS.IFO belongs to no title set and gives 0, which is free for
    // that since title sets count from 1.
    static const QRegularExpression pattern(QStringLiteral("^VTS_(\\d\\d)_\\d+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("ifo") && suffix != QLatin1String("bup") && suffix != QLatin1String("vob"))
        return 0;
    const auto match = pattern.match(info.completeBaseName());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Searches by number instead of indexing, because readTitles skips unusable titles and so leaves
// gaps in the numbers.
const DVDDisc::Title *DVDDisc::title(int number) const
{
    for (const auto &t : m_titles) {
        if (t.number == number)
            return &t;
    }
    return nullptr;
}

// Takes only chapters lying wholly inside the range. With chapters at 0 to 300 s and 300 to 600 s,
// start 300 and length 300 give the cells of the second alone; start 200 and length 300 give none.
QList<DVDDisc::Cell> DVDDisc::cellsWithin(const Title &title, double start, double length)
{
    // Chapter times are sums of cell times given to the frame: a few milliseconds absorb the rounding.
    constexpr double tolerance = 0.01;
    QList<Cell> cells;
    for (const auto &chapter : title.chapters) {
        if (chapter.start < start - tolerance || chapter.start + chapter.length > start + length + tolerance)
            continue;
        for (int c = chapter.firstCell; c < chapter.firstCell + chapter.cellCount && c < title.cells.size(); ++c)
            cells << title.cells.at(c);
    }
    return cells;
}

// Opens each title set once and keeps the result, a null one included, so a set that failed is not
// tried again for its other titles. The handle stays owned by the disc.
ifo_handle_t *DVDDisc::titleSetIfo(int titleSet)
{
    const auto found = m_vts.find(titleSet);
    if (found != m_vts.end())
        return found->second;
    ifo_handle_t *ifo = ifoOpen(m_reader, titleSet);
    m_vts[titleSet] = ifo;
    return ifo;
}

void DVDDisc::readTitles()
{
    const tt_srpt_t *table = m_vmg->tt_srpt;
    for (int i = 0; i < table->nr_of_srpts; ++i) {
        const title_info_t &entry = table->title[i];
        ifo_handle_t *vts = titleSetIfo(entry.title_set_nr);
        if (!vts || !vts->vtsi_mat || !vts->vts_ptt_srpt || !vts->vts_pgcit)
            continue;
        // Title, program chain, program and cell numbers in these tables count from 1, hence the
        // range checks and the "- 1" at each array access.
        if (entry.vts_ttn < 1 || entry.vts_ttn > vts->vts_ptt_srpt->nr_of_srpts)
            continue;
        const ttu_t &parts = vts->vts_ptt_srpt->title[entry.vts_ttn - 1];
        // The two tables may disagree on the number of chapters; the smaller count keeps the index
        // inside the chapter array.
        const int chapterCount = std::min<int>(entry.nr_of_ptts, parts.nr_of_ptts);

        Title title;
        // The number is the place in the disc's table, counted before any skipping, so it stays
        // the disc's own title number.
        title.number = i + 1;
        title.titleSet = entry.title_set_nr;
        title.titleInSet = entry.vts_ttn;
        title.angleCount = std::max<int>(1, entry.nr_of_angles);

        const pgc_t *firstPgc = nullptr;
        double running = 0;
        for (int j = 0; j < chapterCount; ++j) {
            const ptt_info_t &ptt = parts.ptt[j];
            // A chapter with a bad reference is left out. The later ones are numbered by how many
            // were kept, and the running time does not advance.
            if (ptt.pgcn < 1 || ptt.pgcn > vts->vts_pgcit->nr_of_pgci_srp)
                continue;
            const pgc_t *pgc = vts->vts_pgcit->pgci_srp[ptt.pgcn - 1].pgc;
            if (!pgc || !pgc->program_map || !pgc->cell_playback || ptt.pgn < 1 || ptt.pgn > pgc->nr_of_programs)
                continue;
            if (!firstPgc)
                firstPgc = pgc;
            const int firstCell = pgc->program_map[ptt.pgn - 1];
            // A program ends one cell before the next begins, and the last one runs to the end of
            // the chain. With a map of 1, 4, 7 and 9 cells, program 2 is cells 4 to 6 and program
            // 3 cells 7 to 9.
            const int lastCell = ptt.pgn < pgc->nr_of_programs ? pgc->program_map[ptt.pgn] - 1 : pgc->nr_of_cells;
            // Chapters index into the title's own cell list, which can be shorter than the chain's
            // because cells are skipped below.
            const int cellsBefore = int(title.cells.size());
            double length = 0;
            for (int c = firstCell; c <= lastCell && c >= 1 && c <= pgc->nr_of_cells; ++c) {
                const cell_playback_t &cell = pgc->cell_playback[c - 1];
                // Of an angle block only the first angle plays.
                if (cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL)
                    continue;
                // The time counts even if the sector range turns out to be inverted; only the cell
                // itself is then left out.
                length += seconds(cell.playback_time);
                if (cell.last_sector >= cell.first_sector)
                    title.cells << Cell {cell.first_sector, cell.last_sector};
            }
            title.chapters << Chapter {int(title.chapters.size()) + 1, running, length, cellsBefore,
                                       int(title.cells.size()) - cellsBefore};
            running += length;
        }
        title.length = running;

        const vtsi_mat_t *mat = vts->vtsi_mat;
        const video_attr_t &video = mat->vts_video_attr;
        const bool pal = video.video_format == 1;
        const int fullHeight = pal ? 576 : 480;
        switch (video.picture_size) {
        case 0:
            title.width = 720;
            title.height = fullHeight;
            break;
        case 1:
            title.width = 704;
            title.height = fullHeight;
            break;
        case 2:
            title.width = 352;
            title.height = fullHeight;
            break;
        // The smallest picture has half the lines too: 288 for PAL, else 240.
        default:
            title.width = 352;
            title.height = fullHeight / 2;
            break;
        }
        title.frameRate = pal ? 25.0 : 30000.0 / 1001.0;
        title.wide = video.display_aspect_ratio == 3;
        title.videoCodec = video.mpeg_version == 0 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO;

        // Which streams exist is read from the program chain of the first usable chapter only. A
        // title without such a chapter gets no tracks.
        if (firstPgc) {
            const int audioCount = std::min<int>(mat->nr_of_vts_audio_streams, 8);
            for (int k = 0; k < audioCount; ++k) {
                const std::uint16_t control = firstPgc->audio_control[k];
                if (!(control & 0x8000))
                    continue;
                // The number within the stream id comes from the control word, not from the
                // position k, as the two can differ. 0x8100 is present (top bit) with number 1, so
                // an AC-3 track gets id 0x81.
                const int n = (control >> 8) & 7;
                const audio_attr_t &attr = mat->vts_audio_attr[k];
                AudioTrack track;
                // These are the ids under which FFmpeg's MPEG program stream demuxer lists its
                // streams. Each format has its own base: DTS number 2 is 0x88 + 2 = 0x8a.
                switch (attr.audio_format) {
                case 0:
                    track.streamId = 0x80 + n;
                    track.codec = AV_CODEC_ID_AC3;
                    break;
                case 2:
                case 3:
                    track.streamId = 0x1c0 + n;
                    track.codec = AV_CODEC_ID_MP2;
                    break;
                case 4:
                    track.streamId = 0xa0 + n;
                    track.codec = AV_CODEC_ID_PCM_DVD;
                    break;
                case 6:
                    track.streamId = 0x88 + n;
                    track.codec = AV_CODEC_ID_DTS;
                    break;
                // A track of unknown format is still listed, with no codec.
                default:
                    track.streamId = 0x80 + n;
                    track.codec = AV_CODEC_ID_NONE;
                    break;
                }
                if (attr.lang_type == 1)
                    track.language = languageCode(attr.lang_code);
                // The disc stores the channel count less one: 5 means six channels.
                track.channels = attr.channels + 1;
                track.sampleRate = attr.sample_frequency == 1 ? 96000 : 48000;
                title.audio << track;
            }
            const int subCount = std::min<int>(mat->nr_of_vts_subp_streams, 32);
            for (int k = 0; k < subCount; ++k) {
                const std::uint32_t control = firstPgc->subp_control[k];
                if (!(control & 0x80000000u))
                    continue;
                // The control word holds a separate stream number for each display mode.
                // 0x80010200 gives 1 for a wide title (id 0x21) but 0 for a 4:3 one (id 0x20).
                const int n = title.wide ? int((control >> 16) & 0x1f) : int((control >> 24) & 0x1f);
                SubpictureTrack track;
                track.streamId = 0x20 + n;
                const subp_attr_t &attr = mat->vts_subp_attr[k];
                if (attr.type == 1)
                    track.language = languageCode(attr.lang_code);
                title.subpictures << track;
            }
        }
        m_titles << title;
    }
}

// --- title stream ---

DVDDisc::TitleStream::TitleStream(DVDDisc &disc, const Title &title, FFmpeg::Interrupt &interrupt)
    : TitleStream(disc, title, title.cells, interrupt)
{
}

DVDDisc::TitleStream::TitleStream(DVDDisc &disc, const Title &title, const QList<Cell> &cells,
                                  FFmpeg::Interrupt &interrupt)
    : m_cells(cells)
    , m_interrupt(interrupt)
{
    // The last sector belongs to the cell: 100 to 149 is 50 sectors. The sum is done in 64 bits.
    for (const auto &cell : m_cells)
        m_totalSectors += std::int64_t(cell.lastSector) - cell.firstSector + 1;
    m_file = DVDOpenFile(disc.m_reader, title.titleSet, DVD_READ_TITLE_VOBS);
    constexpr int bufferSize = 32 * 2048;
    // AVIO needs a buffer from av_malloc, as it may free or replace it. The context also keeps a
    // pointer to this object, so the stream must stay at its address while in use.
    auto *buffer = static_cast<unsigned char *>(av_malloc(bufferSize));
    if (buffer)
        m_io.reset(
            avio_alloc_context(buffer, bufferSize, 0, this, &TitleStream::readPacket, nullptr, &TitleStream::seek));
    // Without a context nothing else owns the buffer; freeing null is harmless.
    if (!m_io)
        av_free(buffer);
}

DVDDisc::TitleStream::~TitleStream()
{
    // The context goes before the file that its read callback uses.
    m_io.reset();
    if (m_file)
        DVDCloseFile(m_file);
}

int DVDDisc::TitleStream::readPacket(void *opaque, std::uint8_t *buffer, int size)
{
    return static_cast<TitleStream *>(opaque)->read(buffer, size);
}

std::int64_t DVDDisc::TitleStream::seek(void *opaque, std::int64_t offset, int whence)
{
    auto *self = static_cast<TitleStream *>(opaque);
    // FFmpeg asks for the total size through the seek callback; the position does not change.
    if (whence == AVSEEK_SIZE)
        return self->size();
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = self->m_position + offset;
        break;
    case SEEK_END:
        target = self->size() + offset;
        break;
    default:
        return -1;
    }
    if (target < 0)
        return -1;
    // Seeking only sets the byte position, and the next read finds the cell. A target past the end
    // is clamped to the end, where read reports end of file.
    self->m_position = std::min(target, self->size());
    return self->m_position;
}

// Positions count bytes through the joined cells, not on the disc. With cells 100 to 149 and 300
// to 399, position 102500 is sector 50, offset 100: the first cell's 50 sectors are passed, and
// reading starts in sector 300.
int DVDDisc::TitleStream::read(std::uint8_t *buffer, int size)
{
    if (m_interrupt.fired())
        return AVERROR_EXIT;
    if (!m_file || m_position >= this->size())
        return AVERROR_EOF;
    constexpr int maxSectors = 16;
    unsigned char sectors[maxSectors * 2048];
    int written = 0;
    while (written < size && m_position < this->size()) {
        // A slow drive takes long over each block: the time limit holds between them too.
        if (m_interrupt.fired())
            return written > 0 ? written : AVERROR_EXIT;
        std::int64_t sectorIndex = m_position / 2048;
        const int offset = int(m_position % 2048);
        // Find the cell holding that sector of the title.
        std::int64_t before = 0;
        const Cell *cell = nullptr;
        for (const auto &c : m_cells) {
            const std::int64_t count = std::int64_t(c.lastSector) - c.firstSector + 1;
            if (sectorIndex < before + count) {
                cell = &c;
                break;
            }
            before += count;
        }
        if (!cell)
            break;
        const std::int64_t inCell = sectorIndex - before;
        const std::int64_t leftInCell = std::int64_t(cell->lastSector) - cell->firstSector + 1 - inCell;
        // Reads stop at the cell's end, since the next cell may lie elsewhere, and at the local
        // buffer's 16 sectors. The sector count is rounded up: 5000 bytes from offset 100 need
        // (5000 + 100 + 2047) / 2048 = 3 sectors.
        const int wanted
            = int(std::min<std::int64_t>({leftInCell, maxSectors, (size - written + offset + 2047) / 2048}));
        const ssize_t got = DVDReadBlocks(m_file, int(cell->firstSector + inCell), std::size_t(wanted), sectors);
        // Bytes already copied are delivered first; the position stands at the failed sector, so
        // the next call tries it again.
        if (got <= 0)
            return written > 0 ? written : AVERROR(EIO);
        // Fewer blocks than wanted may arrive, so the amount follows from what was read, less the
        // bytes before the offset.
        const int available = int(got) * 2048 - offset;
        const int take = std::min(available, size - written);
        std::memcpy(buffer + written, sectors + offset, std::size_t(take));
        written += take;
        m_position += take;
    }
    return written > 0 ? written : AVERROR_EOF;
}

// The returned input reads through the stream's AVIO context without owning it, so the stream must
// outlive the input.
FFmpeg::InputPtr DVDDisc::openTitle(TitleStream &stream, FFmpeg::Interrupt &interrupt)
{
    FFmpeg::initialise();
    if (!stream.isOpen() || !stream.io())
        return {};
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return {};
    raw->pb = stream.io();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Installed before opening, because opening already reads from the disc.
    interrupt.install(raw);
    // The format is named because there is no file name to judge by. On failure
    // avformat_open_input frees the context itself, so raw needs no cleanup.
    if (avformat_open_input(&raw, nullptr, av_find_input_format("mpeg"), nullptr) < 0)
        return {};
    return FFmpeg::InputPtr(raw);
}
