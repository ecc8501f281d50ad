#include "SourcePictureTimes.h"

#include "FFmpegSupport.h"
#include "IM_Logger.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

namespace SourcePictureTimes {

namespace {

// The last few files read: the window is opened again and again on the same item, and a long file
// takes seconds to read. A file changed since (its size or its time) is read again.
struct Read
{
    QString path;
    int streamIndex = -1;
    double fileStart = 0;
    qint64 size = -1;
    QDateTime modified;
    std::vector<double> starts;
};
constexpr std::size_t kKeptReads = 4;
std::mutex readsMutex;
std::deque<Read> &reads()
{
    static std::deque<Read> kept;
    return kept;
}

std::vector<double> readFile(const Request &request, const std::shared_ptr<const std::atomic<bool>> &stop);

} // namespace

std::vector<double> read(const Request &request, const std::shared_ptr<const std::atomic<bool>> &stop)
{
    if (request.path.isEmpty())
        return {};
    const QFileInfo file(request.path);
    const qint64 size = file.size();
    const QDateTime modified = file.lastModified();
    const auto same = [&](const Read &r) {
        return r.path == request.path && r.streamIndex == request.streamIndex && r.fileStart == request.fileStart
            && r.size == size && r.modified == modified;
    };
    {
        const std::lock_guard<std::mutex> lock(readsMutex);
        const auto found = std::find_if(reads().cbegin(), reads().cend(), same);
        if (found != reads().cend())
            return found->starts;
    }
    std::vector<double> starts = readFile(request, stop);
    if (starts.empty())
        return starts;
    const std::lock_guard<std::mutex> lock(readsMutex);
    reads().push_front({request.path, request.streamIndex, request.fileStart, size, modified, starts});
    if (reads().size() > kKeptReads)
        reads().pop_back();
    return starts;
}

namespace {

std::vector<double> readFile(const Request &request, const std::shared_ptr<const std::atomic<bool>> &stop)
{
    // Bounded, though a long file on a slow disc takes its time: the steps go by the rate meanwhile.
    FFmpeg::Interrupt interrupt(MediaProbe::Limits::within(std::chrono::minutes(10), stop));
    FFmpeg::InputPtr format = FFmpeg::openInput(request.path, interrupt);
    // A container that finds its streams as it reads (a program or transport stream) needs them looked
    // for first; the others list them in their header.
    if (!format || ((format->ctx_flags & AVFMTCTX_NOHEADER) && avformat_find_stream_info(format.get(), nullptr) < 0))
        return {};
    int index = request.streamIndex;
    if (index < 0 || index >= int(format->nb_streams)
        || format->streams[index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return {};
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const double timeBase = av_q2d(format->streams[index]->time_base);
    FFmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return {};

    std::vector<double> starts;
    while (!interrupt.fired() && av_read_frame(format.get(), packet.get()) >= 0) {
        const bool picture = packet->stream_index == index && !(packet->flags & AV_PKT_FLAG_DISCARD);
        const std::int64_t pts = packet->pts;
        av_packet_unref(packet.get());
        if (!picture)
            continue;
        // A picture whose time the decoder would have to guess: the rate is as near as the window gets.
        if (pts == AV_NOPTS_VALUE)
            return {};
        starts.push_back(double(pts) * timeBase - request.fileStart);
    }
    if (interrupt.fired() || starts.size() < 2)
        return {};
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end(), [](double a, double b) { return b - a < 1e-6; }),
                 starts.end());
    // Fields coded as pictures of their own come twice as often as the rate's frames, which the player
    // shows whole: half of each step would show the same picture again.
    if (request.frameRate > 0 && starts.size() >= 3) {
        std::vector<double> gaps;
        gaps.reserve(starts.size() - 1);
        for (std::size_t i = 1; i < starts.size(); ++i)
            gaps.push_back(starts[i] - starts[i - 1]);
        std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
        if (gaps[gaps.size() / 2] < 0.6 / request.frameRate) {
            IM_Logger::info(
                QStringLiteral("SourcePictureTimes: %1 holds fields; its frames go by its rate").arg(request.path));
            return {};
        }
    }
    return starts;
}

} // namespace

} // namespace SourcePictureTimes
