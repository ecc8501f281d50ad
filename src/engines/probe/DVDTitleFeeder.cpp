#include "DVDTitleFeeder.h"

#include "DVDDisc.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <set>
#include <thread>
#include <unistd.h>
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

// Writes everything; false with errno set when the pipe or the write failed.
bool writeAll(int fd, const std::uint8_t *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

std::unique_ptr<DVDTitleFeeder> DVDTitleFeeder::create(const QString &discPath, int titleNumber, double start,
                                                       double length, QString *error)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        if (error)
            *error = QStringLiteral("Cannot make a pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    std::unique_ptr<DVDTitleFeeder> feeder(new DVDTitleFeeder);
    feeder->m_discPath = discPath;
    feeder->m_title = titleNumber;
    feeder->m_start = start;
    feeder->m_length = length;
    feeder->m_readEnd = ends[0];
    feeder->m_writeEnd = ends[1];
    return feeder;
}

DVDTitleFeeder::DVDTitleFeeder()
{
    ++instances;
}

DVDTitleFeeder::~DVDTitleFeeder()
{
    // Without a reader a blocked write ends at once; close ours before waiting.
    closeReadEnd();
    join();
    if (m_writeEnd >= 0)
        ::close(m_writeEnd);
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

void DVDTitleFeeder::keepInChild(int fd)
{
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, 0);
}

void DVDTitleFeeder::closeReadEnd()
{
    if (m_readEnd >= 0) {
        ::close(m_readEnd);
        m_readEnd = -1;
    }
}

void DVDTitleFeeder::start()
{
    if (m_thread.joinable() || m_writeEnd < 0)
        return;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void DVDTitleFeeder::stop()
{
    m_stop->store(true);
}

void DVDTitleFeeder::join()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString DVDTitleFeeder::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void DVDTitleFeeder::fail(const QString &why)
{
    std::lock_guard lock(m_errorMutex);
    m_error = why;
}

void DVDTitleFeeder::run()
{
    // A write into a pipe whose reader has gone raises SIGPIPE on the writing thread; this thread
    // takes it as the write's EPIPE instead.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    MediaProbe::Limits limits;
    limits.cancel = m_stop;
    FFmpeg::Interrupt interrupt(limits);
    const int fd = m_writeEnd;
    [&] {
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
        while (!m_stop->load()) {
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
            if (!writeAll(fd, buffer.data(), std::size_t(got))) {
                if (errno != EPIPE)
                    fail(QStringLiteral("Cannot pass title %1 on: %2")
                             .arg(m_title)
                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
                return; // EPIPE: the worker ended (finished, failed or cancelled) and decides
            }
            m_written += got;
        }
    }();
    // The end of the data for the worker.
    ::close(fd);
    m_writeEnd = -1;
    // Take the signal a closed pipe left pending, so it never reaches the process.
    const timespec now {0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) { }
    m_finished = true;
    m_running = false;
}
