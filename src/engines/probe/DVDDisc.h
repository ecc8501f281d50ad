#pragma once

// A DVD read through libdvdread: the title table, each title's chapters and cells, and a byte stream
// over a title's VOB data that FFmpeg can demux. Internal to the probe engine.

#include "FFmpegSupport.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_types.h>

class DVDDisc
{
public:
    struct Cell
    {
        std::uint32_t firstSector = 0;
        std::uint32_t lastSector = 0;
    };
    struct Chapter
    {
        int number = 0;
        double start = 0; // seconds from the title's start
        double length = 0;
        int firstCell = 0; // index of its first cell in the title's `cells`
        int cellCount = 0;
    };
    struct AudioTrack
    {
        int streamId = 0; // MPEG-PS id: 0x80+n AC-3, 0x88+n DTS, 0xA0+n LPCM, 0x1C0+n MPEG audio
        AVCodecID codec = AV_CODEC_ID_NONE;
        QString language;
        int channels = 0;
        int sampleRate = 0;
    };
    struct SubpictureTrack
    {
        int streamId = 0; // 0x20+n
        QString language;
    };
    struct Title
    {
        int number = 0;
        int titleSet = 0;
        int titleInSet = 0;
        int angleCount = 1;
        double length = 0;
        QList<Chapter> chapters;
        QList<Cell> cells; // the first angle's cells, in play order
        int width = 0;
        int height = 0;
        double frameRate = 0;
        bool wide = false; // 16:9
        AVCodecID videoCodec = AV_CODEC_ID_MPEG2VIDEO;
        QList<AudioTrack> audio;
        QList<SubpictureTrack> subpictures;
    };

    // Opens the disc at path (a folder holding VIDEO_TS or its files, a VIDEO_TS folder, a
    // ".dvdmedia" bundle, an ".iso" image, or an IFO/BUP file inside VIDEO_TS). Null when libdvdread
    // cannot read it or it has no title table.
    static std::unique_ptr<DVDDisc> open(const QString &path);
    ~DVDDisc();
    DVDDisc(const DVDDisc &) = delete;
    DVDDisc &operator=(const DVDDisc &) = delete;

    const QString &rootPath() const { return m_root; }
    bool isISO() const { return m_iso; }
    QString volumeName() const;
    // The title set an IFO/BUP path names (VTS_02_0.IFO -> 2), 0 for VIDEO_TS.IFO or another path.
    static int titleSetOfPath(const QString &path);

    const QList<Title> &titles() const { return m_titles; }
    const Title *title(int number) const;
    // The cells of the title's chapters that lie within [start, start + length] seconds of the title
    // (a little tolerance for rounding), in play order. Empty when no chapter lies there.
    static QList<Cell> cellsWithin(const Title &title, double start, double length);

    // A byte stream over a title's cells (or some of them) for FFmpeg. The stream reads whole
    // 2048-byte sectors through libdvdread and checks `interrupt` between reads.
    class TitleStream
    {
    public:
        TitleStream(DVDDisc &disc, const Title &title, FFmpeg::Interrupt &interrupt);
        TitleStream(DVDDisc &disc, const Title &title, const QList<Cell> &cells, FFmpeg::Interrupt &interrupt);
        ~TitleStream();
        TitleStream(const TitleStream &) = delete;
        TitleStream &operator=(const TitleStream &) = delete;
        bool isOpen() const { return m_file != nullptr && m_totalSectors > 0; }
        std::int64_t size() const { return m_totalSectors * 2048; }
        AVIOContext *io() const { return m_io.get(); }
        // Reads on from the current position: the number of bytes read, AVERROR_EOF at the end,
        // AVERROR_EXIT once the interrupt fired, another AVERROR code when the disc cannot be read.
        int read(std::uint8_t *buffer, int size);

    private:
        static int readPacket(void *opaque, std::uint8_t *buffer, int size);
        static std::int64_t seek(void *opaque, std::int64_t offset, int whence);

        dvd_file_t *m_file = nullptr;
        QList<Cell> m_cells;
        std::int64_t m_totalSectors = 0;
        std::int64_t m_position = 0; // bytes from the title's start
        FFmpeg::Interrupt &m_interrupt;
        FFmpeg::IOPtr m_io;
    };

    // Opens FFmpeg's MPEG-PS demuxer over a title stream. The stream must outlive the context.
    static FFmpeg::InputPtr openTitle(TitleStream &stream, FFmpeg::Interrupt &interrupt);

private:
    DVDDisc() = default;
    ifo_handle_t *titleSetIfo(int titleSet);
    void readTitles();

    QString m_root;
    bool m_iso = false;
    dvd_reader_t *m_reader = nullptr;
    ifo_handle_t *m_vmg = nullptr;
    std::map<int, ifo_handle_t *> m_vts;
    QList<Title> m_titles;
};
