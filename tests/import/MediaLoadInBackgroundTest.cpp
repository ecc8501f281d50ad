// Loading dropped paths without a sheet: unaccepted kinds dropped, the start and the results reported.
#include "MediaLoadInBackground.h"

#include "ImportLoaderSupport.h"
#include "MediaLoadDelegate.h"

#include <gtest/gtest.h>

namespace {

using namespace ImportLoaderSupport;

// Keeps one entry per callback. The finished callback adds to loaded and failed together, so the
// same position in both belongs to the same load. Items are reduced to their paths, which are
// simple to compare.
class RecordingDelegate : public MediaLoadDelegate
{
public:
    QList<QStringList> starts;
    QList<QStringList> loaded;
    QList<QVariantList> failed;

    void mediaLoadDidStart(MediaLoadInBackground &, const QStringList &files) override { starts << files; }
    void mediaLoadDidFinished(MediaLoadInBackground &, const IM_MediaItemList &items,
                              const QVariantList &failures) override
    {
        QStringList paths;
        for (const auto &item : items)
            paths << item->mediaPath();
        loaded << paths;
        failed << failures;
    }
};

TEST(MediaLoadInBackgroundTest, DropsUnacceptedKindsAndReportsItemsAndFailures)
{
    SourceTree tree;
    FakeMediaLoader loader;
    const QString movie = tree.touch(QStringLiteral("a.MP4"));
    const QString song = tree.touch(QStringLiteral("b.mp3"));
    const QString broken = tree.touch(QStringLiteral("c.mkv"));
    // Nothing is set for the third file, and the fake loader then hands it back as a failure.
    loader.setItems(movie, {itemOf(movie, 2)});
    loader.setItems(song, {itemOf(song, 2, false)});

    MediaLoadInBackground background(&loader);
    EXPECT_TRUE(background.supportFormats().contains(QStringLiteral("mp3")));
    EXPECT_TRUE(background.supportFormats().contains(QStringLiteral("mkv")));
    RecordingDelegate delegate;
    background.setDelegate(&delegate);

    // The text file is dropped before the start is reported, so it shows up neither as started nor
    // as failed. The upper-case MP4 is accepted.
    background.loadMediaFiles({movie, tree.touch(QStringLiteral("notes.txt")), song, broken});
    // A second load right after reaches the loader after the first.
    background.loadMediaFiles({tree.touch(QStringLiteral("only.doc"))});
    ASSERT_TRUE(waitFor([&] { return delegate.loaded.size() == 2; }));
    // A list emptied by the filter still runs its full course: it starts with no files, reaches
    // the loader as an empty request and finishes. Only a list that was empty from the outset
    // starts nothing.
    EXPECT_EQ(delegate.starts, (QList<QStringList> {{movie, song, broken}, {}}));
    EXPECT_EQ(delegate.loaded.first(), (QStringList {movie, song}));
    EXPECT_EQ(delegate.failed.first(), QVariantList {broken});
    ASSERT_EQ(loader.requests.size(), 2);
    EXPECT_TRUE(loader.requests.last().files.isEmpty());
}

TEST(MediaLoadInBackgroundTest, AnEmptyListStartsNothing)
{
    SourceTree tree;
    FakeMediaLoader loader;
    MediaLoadInBackground background(&loader);
    RecordingDelegate delegate;
    background.setDelegate(&delegate);
    background.loadMediaFiles({});
    // There is no event to wait for when nothing should happen, so the test lets some time pass
    // before it looks.
    settle(100);
    EXPECT_TRUE(delegate.starts.isEmpty());
    EXPECT_TRUE(loader.requests.isEmpty());
}

TEST(MediaLoadInBackgroundTest, ALoaderDestroyedBeforeItsTurnReportsNothing)
{
    SourceTree tree;
    FakeMediaLoader loader;
    RecordingDelegate delegate;
    {
        // The inner scope destroys the object before the event loop has run, while the load is
        // still waiting for its turn. The loader and the delegate live on outside it, so a late
        // call would be recorded.
        MediaLoadInBackground background(&loader);
        background.setDelegate(&delegate);
        background.loadMediaFiles({tree.touch(QStringLiteral("a.mp4"))});
    }
    settle(200);
    EXPECT_TRUE(delegate.starts.isEmpty());
    EXPECT_TRUE(loader.requests.isEmpty());
}

} // namespace
