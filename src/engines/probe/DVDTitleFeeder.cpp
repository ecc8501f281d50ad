#include "DVDTitleFeeder.h"

#include "DVDDisc.h"

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kSector = 2048;

constexpr int kChunkBytes = 32 * kSector;

std::atomic<int> instances {0};
std::atomic<std::int64_t> readDelayMs {0};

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
            readStart(sector, pes);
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

    static bool startsWith(const std::uint8_t *p, std::uint8_t code)
    {
        return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == code;
    }
    static std::int64_t pts(const std::uint8_t *p)
    {
        return (std::int64_t((p[0] >> 1) & 7) << 30) | (std::int64_t(p[1]) << 22) | (std::int64_t(p[2] >> 1) << 15)
            | (std::int64_t(p[3]) << 7) | std::int64_t(p[4] >> 1);
    }
    // A navigation pack: the system header, then the presentation control packet whose general
    // part holds the unit's start time (vobu_s_ptm) at byte 12.
    void readStart(const std::uint8_t *sector, int header)
    {
        if (m_start >= 0)
            return;
        const int pci = header + 6 + ((sector[header + 4] << 8) | sector[header + 5]);
        if (pci + 7 + 16 > kSector || !startsWith(sector + pci, 0xbf) || sector[pci + 6] != 0)
            return;
        const std::uint8_t *ptm = sector + pci + 7 + 12;
        m_start = (std::int64_t(ptm[0]) << 24) | (ptm[1] << 16) | (ptm[2] << 8) | ptm[3];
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
        // The stream reads whole sectors from the title's start, so the buffer holds whole ones.
        for (int at = 0; at + kSector <= got; at += kSector)
            trim.apply(buffer.data() + at);
        if (!writeAll(buffer.data(), std::size_t(got), what))
            return;
    }
}
