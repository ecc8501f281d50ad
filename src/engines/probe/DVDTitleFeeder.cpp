#include "DVDTitleFeeder.h"

#include "DVDDisc.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kSector = 2048;

constexpr int kChunkBytes = 32 * kSector;

std::atomic<int> instances {0};
std::atomic<std::int64_t> readDelayMs {0};

bool startsWith(const std::uint8_t *p, std::uint8_t code)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == code;
}

// The start time of the unit a navigation pack begins (vobu_s_ptm, at byte 12 of the general part of
// its presentation control packet, after the system header), in 90 kHz ticks; -1 for any other sector.
std::int64_t navigationStart(const std::uint8_t *sector)
{
    if (!startsWith(sector, 0xba))
        return -1;
    const int header = 14 + (sector[13] & 7);
    if (header + 6 > kSector || !startsWith(sector + header, 0xbb))
        return -1;
    const int pci = header + 6 + ((sector[header + 4] << 8) | sector[header + 5]);
    if (pci + 7 + 16 > kSector || !startsWith(sector + pci, 0xbf) || sector[pci + 6] != 0)
        return -1;
    const std::uint8_t *ptm = sector + pci + 7 + 12;
    return (std::int64_t(ptm[0]) << 24) | (ptm[1] << 16) | (ptm[2] << 8) | ptm[3];
}

// A pack that names subpicture streams before any packet of their own has passed: the reader of the
// pipe knows a stream once its first packet has, which may be minutes in, and the worker takes only
// the streams it knows when it starts. Each stream gets a subpicture that shows nothing, at the start
// of the first unit (whose navigation pack lends its pack header). Empty when `navigation` is none.
std::vector<std::uint8_t> subpictureAnnouncement(const std::uint8_t *navigation, const QList<int> &streamIds)
{
    const std::int64_t start = navigationStart(navigation);
    if (start < 0 || streamIds.isEmpty() || streamIds.size() > 32)
        return {};
    std::vector<std::uint8_t> pack(kSector, 0xff);
    const int header = 14 + (navigation[13] & 7);
    std::copy(navigation, navigation + header, pack.begin());
    std::size_t at = std::size_t(header);
    const auto put = [&](std::initializer_list<int> bytes) {
        for (const int b : bytes)
            pack[at++] = std::uint8_t(b);
    };
    for (const int id : streamIds) {
        // Private stream 1, 19 bytes: PTS only, the substream, then a subpicture of one control
        // sequence (the last, as it points at itself) that stops the display.
        put({0, 0, 1, 0xbd, 0, 19, 0x81, 0x80, 5});
        put({int(0x21 | ((start >> 29) & 0x0e)), int((start >> 22) & 0xff), int(((start >> 14) & 0xfe) | 1),
             int((start >> 7) & 0xff), int(((start << 1) & 0xfe) | 1)});
        put({id & 0xff, 0, 10, 0, 4, 0, 0, 0, 4, 0x02, 0xff});
    }
    const std::size_t padding = kSector - at - 6;
    put({0, 0, 1, 0xbe, int(padding >> 8), int(padding & 0xff)});
    return pack;
}

// A disc stores sound (and subpictures) some way after the picture it belongs with, so the first
// sectors of a chapter carry the end of the previous chapter's sound. A player starts the clock at
// the chapter's first picture, given by the first navigation pack, and never plays it. The worker
// would take it as the chapter's start: an output longer than the chapter, its picture late. Until
// each such stream reaches the chapter's start, its packets become padding, which demuxers skip.
class LeadingPacketTrim
{
public:
    void apply(std::uint8_t *sector)
    {
        if (!startsWith(sector, 0xba))
            return;
        const int pes = 14 + (sector[13] & 7);
        if (pes + 9 > kSector || !startsWith(sector + pes, sector[pes + 3]))
            return;
        const std::uint8_t id = sector[pes + 3];
        if (id == 0xbb) {
            readStart(sector);
            return;
        }
        const bool delayed = id == 0xbd || (id >= 0xc0 && id <= 0xdf);
        if (m_start < 0 || !delayed || (sector[pes + 6] & 0xc0) != 0x80)
            return;
        const int headerLength = sector[pes + 8];
        int stream = id;
        if (id == 0xbd) {
            const int substream = pes + 9 + headerLength;
            if (substream >= kSector)
                return;
            stream = 0x100 | sector[substream];
        }
        if (m_started.count(stream))
            return;
        if ((sector[pes + 7] & 0x80) && pes + 14 <= kSector && pts(sector + pes + 9) + kTolerance >= m_start) {
            m_started.insert(stream);
            return;
        }
        sector[pes + 3] = 0xbe; // a padding stream of the same length
    }

private:
    // A frame of sound or so: what starts that little before the picture still belongs with it.
    static constexpr std::int64_t kTolerance = 4500; // 90 kHz ticks

    static std::int64_t pts(const std::uint8_t *p)
    {
        return (std::int64_t((p[0] >> 1) & 7) << 30) | (std::int64_t(p[1]) << 22) | (std::int64_t(p[2] >> 1) << 15)
            | (std::int64_t(p[3]) << 7) | std::int64_t(p[4] >> 1);
    }
    void readStart(const std::uint8_t *sector)
    {
        if (m_start < 0)
            m_start = navigationStart(sector);
    }

    std::int64_t m_start = -1;
    std::set<int> m_started;
};

} // namespace

std::unique_ptr<DVDTitleFeeder> DVDTitleFeeder::create(const QString &discPath, int titleNumber, double start,
                                                       double length, QString *error)
{
    std::unique_ptr<DVDTitleFeeder> feeder(new DVDTitleFeeder);
    if (!feeder->openPipe(error))
        return {};
    feeder->m_discPath = discPath;
    feeder->m_title = titleNumber;
    feeder->m_start = start;
    feeder->m_length = length;
    return feeder;
}

DVDTitleFeeder::DVDTitleFeeder()
{
    ++instances;
}

DVDTitleFeeder::~DVDTitleFeeder()
{
    finish();
    --instances;
}

void DVDTitleFeeder::announceSubpictures(const QList<int> &streamIds)
{
    m_subpictureIds = streamIds;
}

int DVDTitleFeeder::instanceCount()
{
    return instances.load();
}

void DVDTitleFeeder::setReadDelayForTesting(std::chrono::milliseconds delay)
{
    readDelayMs = delay.count();
}

void DVDTitleFeeder::feed()
{
    MediaProbe::Limits limits;
    limits.cancel = stopFlag();
    FFmpeg::Interrupt interrupt(limits);
    auto disc = DVDDisc::open(m_discPath);
    if (!disc) {
        fail(QStringLiteral("Cannot read the disc %1").arg(m_discPath));
        return;
    }
    const DVDDisc::Title *title = disc->title(m_title);
    if (!title) {
        fail(QStringLiteral("The disc has no title %1").arg(m_title));
        return;
    }
    const auto cells = m_length > 0 ? DVDDisc::cellsWithin(*title, m_start, m_length) : title->cells;
    DVDDisc::TitleStream stream(*disc, *title, cells, interrupt);
    if (!stream.isOpen()) {
        fail(QStringLiteral("Cannot read title %1 of %2").arg(m_title).arg(m_discPath));
        return;
    }
    std::vector<std::uint8_t> buffer(kChunkBytes);
    LeadingPacketTrim trim;
    const QString what = QStringLiteral("title %1").arg(m_title);
    bool announced = false;
    while (!stopRequested()) {
        if (const std::int64_t delay = readDelayMs.load(); delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const int got = stream.read(buffer.data(), int(buffer.size()));
        if (got == AVERROR_EOF || got == AVERROR_EXIT)
            return;
        if (got < 0) {
            fail(QStringLiteral("Cannot read title %1 of %2").arg(m_title).arg(m_discPath));
            return;
        }
        if (!announced && got >= kSector) {
            announced = true;
            const std::vector<std::uint8_t> pack = subpictureAnnouncement(buffer.data(), m_subpictureIds);
            if (!pack.empty() && !writeAll(pack.data(), pack.size(), what))
                return;
        }
        // The stream reads whole sectors from the title's start, so the buffer holds whole ones.
        for (int at = 0; at + kSector <= got; at += kSector)
            trim.apply(buffer.data() + at);
        if (!writeAll(buffer.data(), std::size_t(got), what))
            return;
    }
}
