// Stores 10 000 finished downloads in a new library database one by one, as the downloader does,
// then reads them all back, as the library does at start-up. Goal: both together well under a second.
#include "DataBaseManager.h"
#include "DownloadedItem.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kRecords = 10000;

// Apart from the add date, the fields follow from the index alone, so each run stores the same set
// of records.
std::shared_ptr<DownloadedItem> record(int i)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setPageURL(QStringLiteral("https://video.example.org/watch?v=%1").arg(i));
    item->setFilePath(QStringLiteral("/home/user/Videos/Pelliqo Vantiqa/Downloaded/clip %1.mp4").arg(i));
    item->setThumbnailPath(QStringLiteral("/home/user/.local/share/Pelliqo/Vantiqa/Thumbnail/%1.jpg").arg(i));
    item->setTime(60.0 + i % 3600);
    item->setVideoSize(10'000'000LL + i);
    item->setStatus(5);
    item->setResolution(720);
    item->setAddDate(QDateTime::currentDateTimeUtc());
    item->setWebIconPath(QStringLiteral("/home/user/.local/share/Pelliqo/Vantiqa/Favicon/example.ico"));
    // Every tenth record belongs to a playlist, and each hundred indexes share one: 1230 goes to
    // "Playlist 12" (PL12) at index 30. Each playlist so gets ten entries, at indexes 0, 10 and on
    // to 90.
    if (i % 10 == 0) {
        item->setPlaylistName(QStringLiteral("Playlist %1").arg(i / 100));
        item->setPlaylistUId(QStringLiteral("PL%1").arg(i / 100));
        item->setPlaylistIndex(i % 100);
    }
    return item;
}

void insertAll(DataBaseManager &db, std::vector<std::shared_ptr<DownloadedItem>> &items, benchmark::State &state)
{
    for (auto &item : items) {
        // A negative result means the insert failed. SkipWithError only marks the run as failed
        // and does not leave the function, hence the return.
        if (db.insertDownloadedItem(*item) < 0) {
            state.SkipWithError("insert failed");
            return;
        }
    }
}

void BM_InsertAndReadBack10000(benchmark::State &state)
{
    std::vector<std::shared_ptr<DownloadedItem>> items;
    for (int i = 0; i < kRecords; ++i)
        items.push_back(record(i));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        // The same objects are inserted again in each iteration, so their ids go back to 0,
        // whatever the pass before left in them. This and the new folder stay off the clock.
        for (auto &item : items)
            item->setDownloadID(0);
        state.ResumeTiming();
        {
            // The inner scope destroys this manager before the next one opens the same folder, so
            // closing it is part of the measured time.
            DataBaseManager db(dir.path());
            insertAll(db, items, state);
        }
        // A new manager, as after a restart.
        DataBaseManager reopened(dir.path());
        const auto read = reopened.getAllDownloadedItems();
        if (!read || read->size() != kRecords)
            state.SkipWithError("read back the wrong number of records");
        benchmark::DoNotOptimize(read);
    }
    // A record counts once although it is both written and read: 5 iterations give 50000 items.
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_InsertAndReadBack10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadBack10000(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        // Filling the database happens once, before the loop, so only opening, reading and closing
        // are timed.
        DataBaseManager db(dir.path());
        std::vector<std::shared_ptr<DownloadedItem>> items;
        for (int i = 0; i < kRecords; ++i)
            items.push_back(record(i));
        insertAll(db, items, state);
    }
    for (auto _ : state) {
        DataBaseManager db(dir.path());
        const auto read = db.getAllDownloadedItems();
        if (!read || read->size() != kRecords)
            state.SkipWithError("read back the wrong number of records");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadBack10000)->Unit(benchmark::kMillisecond);

} // namespace

// Written out in place of BENCHMARK_MAIN because the variable must be set before a benchmark
// creates a manager. The temporary folder lasts until main returns.
int main(int argc, char **argv)
{
    // Keep the application log of the run out of the user's folders.
    QTemporaryDir state;
    ::setenv("XDG_STATE_HOME", QFile::encodeName(state.path()).constData(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
