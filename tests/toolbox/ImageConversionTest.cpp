/*
 * Tests the image converter on real files: pictures drawn by the fixtures are written under the
 * temporary home, loaded as items, wrapped in a controller that holds the edits, given output
 * names and converted singly or as a batch. Loads and batches answer through delegates, so
 * recording delegates count the calls while waitFor runs the event loop until the last one
 * arrives. Where a test needs jobs that have not begun, PoolGate blocks the shared queues before
 * the work is handed over. Output names are set on the items first, since neither convert() nor
 * startConvert() is given a path.
 */
#include "IM_ImageItem.h"
#include "IM_ImageItemCtrl.h"
#include "ImageConverterManager.h"
#include "ImageFixtures.h"
#include "ImageIOHelper.h"
#include "ImageOutputNaming.h"
#include "TempHome.h"
#include "ThingsInPlace.h"
#include "TwoColourPicture.h"
#include "Unprivileged.h"
#include "YYDispatchQueuePool.h"
#include "ZQImageLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QList>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include <sys/stat.h>

using namespace ImageFixtures;

namespace {

// mkpath also succeeds when the folder is already there, so a test may ask for the same name
// twice. It does not empty the folder.
QString homeFolder(const QString &name)
{
    const QString path = QString::fromStdString(TempHome::path()) + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

// Loads before returning, so callers can check valid() and error() at once. A failed load still
// gives an item, not a null pointer.
IM_ImageItemPtr loadedItem(const QString &path)
{
    auto item = std::make_shared<IM_ImageItem>(path);
    item->load();
    return item;
}

// Gives back the path so that the call can be nested in loadedItem; an empty string means that the
// write failed. The format is passed explicitly, so the file's suffix does not choose the encoder.
QString writeImage(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    return writer.write(image) ? path : QString();
}

// The counters have no lock: they hold as long as the callbacks arrive on the thread that polls
// them through waitFor.
struct RecordingLoaderDelegate : ZQImageLoaderDelegate
{
    int starts = 0;
    int ends = 0;
    ZQImageLoadResult result;
    void mediaLoaderDidStartLoad(ZQImageLoader &) override { ++starts; }
    void mediaLoaderDidEndLoad(ZQImageLoader &, const ZQImageLoadResult &r) override
    {
        ++ends;
        // Copied, because the tests read the result after the callback has returned.
        result = r;
    }
};

// Checks order as well as counts: the end of the batch must come after one report for each image.
// Set total before starting, since it is compared inside the final callback.
struct RecordingBatchDelegate : ImageConverterManagerDelegate
{
    int willStart = 0;
    int oneDone = 0;
    int allDone = 0;
    bool allAfterEveryOne = true;
    qint64 total = 0;
    void imageConverterManagerWillStart() override { ++willStart; }
    void imageConverterManagerDidFinishOneTask(const IM_ImageItemCtrlPtr &) override { ++oneDone; }
    void imageConverterManagerDidFinishAllTasks() override
    {
        ++allDone;
        // The old value is kept in the condition, so one early end stays visible even if a later
        // call would pass.
        allAfterEveryOne = allAfterEveryOne && oneDone == total;
    }
};

// Holds every queue of the shared pool until released, so that jobs queued meanwhile wait. The jobs
// share the gate's state, which outlives the gate until the last of them has woken.
class PoolGate
{
public:
    PoolGate()
    {
        // queue() hands out the pool's queues in turn, so as many calls as there are queues put
        // one blocking job on each. This relies on nobody else asking the pool for a queue during
        // the loop.
        YYDispatchQueuePool &pool = YYDispatchQueuePool::defaultPoolForQOS(4);
        for (int i = 0; i < pool.queueCount(); ++i) {
            pool.queue().async([state = m_state] {
                std::unique_lock lock(state->mutex);
                // The condition is tested before sleeping, so a job that first runs after open()
                // goes straight through instead of waiting for a signal that has already been
                // sent.
                state->cv.wait(lock, [&] { return state->open; });
            });
        }
    }
    // Opening here means that a failed ASSERT, which returns from the test, still releases the
    // queues. A second open() after an explicit one changes nothing.
    ~PoolGate() { open(); }
    void open()
    {
        std::lock_guard lock(m_state->mutex);
        // Set under the mutex, so that a job cannot test the flag, miss the change and then fall
        // asleep after the notification.
        m_state->open = true;
        m_state->cv.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
    };
    // Member initialisers run before the constructor's body, so the state exists when the jobs
    // queued there capture it.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Loads the picture args names; says its size, and returns 1 when valid, 2 when failed.
const Unprivileged::Body kLoadPicture("IM_ImageItem.load", [](const Unprivileged::Arguments &args, std::string &out) {
    IM_ImageItem item(QString::fromStdString(args.at(0)));
    item.load();
    const QImage full = item.createNSImage();
    // A null image has width and height 0, so a failed load says "0x0".
    out = std::to_string(full.width()) + "x" + std::to_string(full.height());
    // The two flags are separate bits: an item that claims to be both valid and failed returns 3,
    // and one that claims neither returns 0, so neither passes for a proper answer.
    return (item.valid() ? 1 : 0) | (item.error() ? 2 : 0);
});

} // namespace

// --- Types ---------------------------------------------------------------------------------------------

TEST(ImageIOHelper, OffersTheWritableTypesButNeverTheUnsupportedOnes)
{
    // Membership is checked rather than the whole list, so further writable types do not fail the
    // test.
    const QStringList writable = ImageIOHelper::writableTypes();
    for (const char *type : {"public.jpeg", "public.png", "com.compuserve.gif", "public.tiff", "com.microsoft.bmp",
                             "org.webmproject.webp"})
        EXPECT_TRUE(writable.contains(QLatin1String(type))) << type;
    // The type maps to the extension "jpeg", while the other spelling "jpg" maps back to the same
    // type. The output names expected further down depend on the longer spelling.
    EXPECT_EQ(ImageIOHelper::preferredExtension(QStringLiteral("public.jpeg")), QStringLiteral("jpeg"));
    EXPECT_EQ(ImageIOHelper::typeForFormat("jpg"), QStringLiteral("public.jpeg"));
    const QStringList exts = ImageIOHelper::readableExts();
    for (const char *ext : {"jpg", "jpeg", "png", "gif", "bmp", "tif", "webp"})
        EXPECT_TRUE(exts.contains(QLatin1String(ext))) << ext;
    EXPECT_EQ(ImageIOHelper::ImageIOLocalizedString(QStringLiteral("public.png")), QStringLiteral("PNG image"));
}

// --- Image items ---------------------------------------------------------------------------------------

TEST(IM_ImageItem, ATurnedJpegReportsItsUprightSizeAndThumbnail)
{
    const QString path = homeFolder(QStringLiteral("in")) + QStringLiteral("/six.jpg");
    ASSERT_TRUE(writeJpegWithOrientation(quarters(400, 200), 6, path));
    const IM_ImageItemPtr item = loadedItem(path);
    ASSERT_TRUE(item->valid());
    EXPECT_FALSE(item->error());
    EXPECT_EQ(item->orientation(), 6);
    // The file stores 200 x 400 pixels, and tag 6 turns them into 400 x 200. The item keeps the
    // tag but must report the size after the turn.
    EXPECT_EQ(QSize(item->width(), item->height()), QSize(400, 200));
    EXPECT_EQ(item->UTI(), QStringLiteral("public.jpeg"));
    EXPECT_EQ(item->dstTitle(), QStringLiteral("six"));
    EXPECT_EQ(item->fileSize(), QFileInfo(path).size());
    const QImage thumb = item->thumbnail();
    // The longer side is brought down to 128, and the other follows: 200 * 128 / 400 = 64.
    EXPECT_EQ(thumb.size(), QSize(128, 64));
    // The stored pixels begin with the picture's top right corner, which is green, so red here
    // shows that the thumbnail was turned too. The default tolerance leaves room for JPEG loss.
    EXPECT_TRUE(near(thumb.pixelColor(10, 10), Qt::red));
    const QImage full = item->createNSImage();
    EXPECT_EQ(full.size(), QSize(400, 200));
    EXPECT_TRUE(near(full.pixelColor(390, 190), Qt::white));
}

// A very narrow picture tests the bound on height and the floor on width together: 20 x 1000
// shrinks to a height of 128 with a width of about 2.56, and a side that came out as 0 would leave
// no image at all.
TEST(IM_ImageItem, ThumbnailsAreBoundOnBothSides)
{
    const QString path
        = writeImage(quarters(20, 1000), homeFolder(QStringLiteral("in")) + QStringLiteral("/tall.png"), "png");
    const IM_ImageItemPtr item = loadedItem(path);
    ASSERT_TRUE(item->valid());
    EXPECT_LE(item->thumbnail().height(), 128);
    EXPECT_GE(item->thumbnail().width(), 1);
    IM_ImageItemCtrl ctrl(item);
    ctrl.setCropRect(QRectF(0, 0, 20, 900));
    // The thumbnail is rebuilt explicitly after the crop has changed. The 20 x 900 crop scales to
    // about 2.8 x 128, so the same two limits are tested on the controller's own thumbnail.
    ctrl.recacheThumbnail();
    EXPECT_LE(ctrl.thumbnail().height(), 128);
    EXPECT_LE(ctrl.thumbnail().width(), 128);
    EXPECT_GE(ctrl.thumbnail().width(), 1);
}

// A picture stored in two colours (a one-bit palette) keeps them in its thumbnail and when it is made
// smaller.
TEST(IM_ImageItem, APictureOfTwoColoursKeepsThemWhenMadeSmaller)
{
    const QString path = writeImage(twoColourPicture(QSize(400, 200)),
                                    homeFolder(QStringLiteral("in")) + QStringLiteral("/two.png"), "png");
    const IM_ImageItemPtr item = loadedItem(path);
    ASSERT_TRUE(item->valid());
    const QImage thumb = item->thumbnail();
    const QImage smaller = item->createNSImage(QSize(100, 50));
    for (const QImage &picture : {thumb, smaller}) {
        ASSERT_FALSE(picture.isNull());
        // The sample points are fractions of the size, so they hit the same places in both
        // pictures: (32, 32) and (120, 32) in a 128 x 64 thumbnail, (25, 25) and (93, 25) in the
        // 100 x 50 one.
        EXPECT_TRUE(near(picture.pixelColor(picture.width() / 4, picture.height() / 2), QColor(255, 165, 0)));
        EXPECT_TRUE(near(picture.pixelColor(picture.width() * 15 / 16, picture.height() / 2), QColor(0, 0, 128)));
    }
    EXPECT_EQ(smaller.size(), QSize(100, 50));
}

// The name ends in .jpg but the bytes are plain text, so the content has to decide whether the
// load succeeds.
TEST(IM_ImageItem, AFileThatIsNoImageFailsAndWritesNothing)
{
    const QString folder = homeFolder(QStringLiteral("in"));
    QFile bad(folder + QStringLiteral("/bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an image");
    bad.close();
    const IM_ImageItemPtr item = loadedItem(bad.fileName());
    EXPECT_FALSE(item->valid());
    EXPECT_TRUE(item->error());
    EXPECT_TRUE(item->createNSImage().isNull());
    // The picture, the folder and the type are all usable here; the write must be refused because
    // the item itself failed to load.
    EXPECT_FALSE(item->writeImage(quarters(4, 4), folder + QStringLiteral("/x.png"), QStringLiteral("public.png"), {}));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x.png")));
}

// The person's picture is read as a picture, never opened by its name: a FIFO or a link to /dev/zero
// named as one holds no load and fills no memory, and a file that may not be read fails like a file
// that holds no picture. Each is left where it is, as it is; a picture beside them loads whole. Run
// as a user the permissions stop (root passes them), in a child that is ended when a read waits.
TEST(IM_ImageItem, APictureThatCannotBeReadFailsAtOnceAndIsLeftAsItIs)
{
    const QString folder = homeFolder(QStringLiteral("chosen"));
    const QString photo = writeImage(quarters(40, 20), folder + QStringLiteral("/photo.png"), "png");
    ASSERT_FALSE(photo.isEmpty());
    const QList<ChosenFileCase> cases = chosenFileAmongThings(photo, "a PNG picture");
    // Fixes the number of cases, so that a shortened list cannot let the loop below pass without
    // testing them.
    ASSERT_EQ(cases.size(), 4);
    Unprivileged::handOver(folder.toStdString());
    const auto kindOf = [](const QString &path) {
        struct stat st
        {
        };
        // lstat describes a link itself instead of following it, so a link replaced by its target
        // would show as a different kind. The mask keeps the kind of file and drops the
        // permissions; -1 means that nothing is there.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & S_IFMT) : -1;
    };
    for (const ChosenFileCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the load, to be compared with the kind found afterwards.
        const int kind = kindOf(c.path);
        const Unprivileged::Result run = Unprivileged::run(kLoadPicture, {c.path.toStdString()}, 20);
        // 1 is valid without an error, 2 is an error without being valid, as kLoadPicture returns
        // them.
        EXPECT_EQ(run.status, c.read ? 1 : 2) << run.output;
        EXPECT_EQ(run.output, c.read ? "40x20" : "0x0");
        EXPECT_EQ(kindOf(c.path), kind);
        EXPECT_TRUE(setAsideBeside(c.path).isEmpty());
        EXPECT_TRUE(setAsideBeside(c.path, QStringLiteral("no-permission")).isEmpty());
    }
}

// Three different failures are tried on an item that loaded well: a folder that does not exist, a
// null picture and a type that cannot be written.
TEST(IM_ImageItem, AFailedWriteLeavesNoFileBehind)
{
    const QString folder = homeFolder(QStringLiteral("in"));
    const IM_ImageItemPtr item = loadedItem(writeImage(quarters(8, 8), folder + QStringLiteral("/a.png"), "png"));
    QString error;
    EXPECT_FALSE(item->writeImage(quarters(8, 8), folder + QStringLiteral("/missing/a.jpeg"),
                                  QStringLiteral("public.jpeg"), {}, &error));
    // Checked straight after the first failure, because the later calls reuse the same string.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(
        item->writeImage(QImage(), folder + QStringLiteral("/b.jpeg"), QStringLiteral("public.jpeg"), {}, &error));
    EXPECT_FALSE(item->writeImage(quarters(8, 8), folder + QStringLiteral("/c.pdf"), QStringLiteral("com.adobe.pdf"),
                                  {}, &error));
    // Comparing the whole listing also catches a leftover under an unexpected name, though
    // QDir::Files alone leaves out hidden files. It needs a folder that held nothing before this
    // test.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("a.png")});
}

// --- Edit state --------------------------------------------------------------------------------------------

TEST(IM_ImageItemCtrl, TheCropStaysInsideTheImageAndTheSizeFollowsIt)
{
    const IM_ImageItemPtr item = loadedItem(
        writeImage(quarters(200, 100), homeFolder(QStringLiteral("in")) + QStringLiteral("/a.png"), "png"));
    IM_ImageItemCtrl ctrl(item);
    // Without any edit the crop is the whole image and the output has its size.
    EXPECT_EQ(ctrl.cropRect(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(ctrl.outputSize(), QSize(200, 100));

    // A rectangle that sticks out keeps its size and is moved: x = 150 with width 100 would end at
    // 250 in an image 200 wide, so x becomes 100. One that cannot fit, or is empty, becomes the
    // full image.
    const struct
    {
        QRectF asked, stored;
    } cases[] = {
        {QRectF(150, 20, 100, 50), QRectF(100, 20, 100, 50)}, // sticks out on the right: moved in
        {QRectF(-10, -10, 50, 50), QRectF(0, 0, 50, 50)},
        {QRectF(10, 10, 500, 500), QRectF(0, 0, 200, 100)}, // larger than the image: the image
        {QRectF(10, 10, 0, 30), QRectF(0, 0, 200, 100)}, // empty: the whole image
    };
    for (const auto &c : cases) {
        ctrl.setCropRect(c.asked);
        EXPECT_EQ(ctrl.cropRect(), c.stored);
    }

    ctrl.setCropRect(QRectF(0, 0, 80, 40));
    ctrl.setImageOrientation(6);
    // The stored crop stays 80 x 40 in the unturned image; orientation 6 is a quarter turn, so its
    // sides swap in the transformed size.
    EXPECT_EQ(ctrl.cropSizeTransformed(), QSizeF(40, 80));
    QVariantMap opts = ctrl.convertOpts();
    // convertOpts() is read, changed and set back as a whole, so that the other options keep their
    // values.
    opts[IM_ImageItemCtrl::kKeepOriginalSizeKey] = true;
    ctrl.setConvertOpts(opts);
    EXPECT_EQ(ctrl.outputSize(), QSize(40, 80));
    opts = ctrl.convertOpts();
    opts[IM_ImageItemCtrl::kKeepOriginalSizeKey] = false;
    opts[IM_ImageItemCtrl::kPixelWidthKey] = 10;
    ctrl.setConvertOpts(opts);
    // Giving a width alone does not scale the height to match: 40 x 80 becomes 10 x 80.
    EXPECT_EQ(ctrl.outputSize(), QSize(10, 80));
    // Drops the width of 10 and takes the size from the turned crop again.
    ctrl.resetOutputSizeWithCropRect();
    EXPECT_EQ(ctrl.outputSize(), QSize(40, 80));
    ctrl.setOutputFormat(QStringLiteral("public.jpeg"));
    EXPECT_EQ(ctrl.outputInfo(), QStringLiteral("png -> jpeg(40 * 80)"));
}

// Each control is set beyond one end of its range: brightness stops at 1, contrast at 0 and
// saturation at 2.
TEST(IM_ImageItemCtrl, ControlsAreClampedAndRestoredFromTheSnapshot)
{
    const IM_ImageItemPtr item
        = loadedItem(writeImage(quarters(20, 10), homeFolder(QStringLiteral("in")) + QStringLiteral("/a.png"), "png"));
    IM_ImageItemCtrl ctrl(item);
    ctrl.setBrightness(3);
    ctrl.setContrast(-1);
    ctrl.setSaturation(5);
    EXPECT_EQ(ctrl.brightness(), 1);
    EXPECT_EQ(ctrl.contrast(), 0);
    EXPECT_EQ(ctrl.saturation(), 2);
    // The snapshot is taken after the clamping and before the turn and the crop, so it holds
    // orientation 1, the full crop and a brightness of 1. The steps below disturb the geometry and
    // the colour controls, and restore() has to bring both back.
    ctrl.save();
    ctrl.rotate(true);
    ctrl.setCropRect(QRectF(0, 0, 5, 5));
    ctrl.resetEffect();
    ctrl.restore();
    EXPECT_EQ(ctrl.imageOrientation(), 1);
    EXPECT_EQ(ctrl.cropRect(), QRectF(0, 0, 20, 10));
    EXPECT_EQ(ctrl.brightness(), 1);
    ctrl.rotate(false);
    ctrl.setCropRect(QRectF(0, 0, 5, 5));
    // Undoes the turn as well as the crop, without going through the snapshot.
    ctrl.resetCrop();
    EXPECT_EQ(ctrl.imageOrientation(), 1);
    EXPECT_EQ(ctrl.cropRect(), QRectF(0, 0, 20, 10));
}

// --- Naming ------------------------------------------------------------------------------------------------

TEST(ImageOutputNaming, OutputsNeverClashWithSourcesFilesOrEachOther)
{
    // Two folders keep the cases apart: sources in the second cannot clash with outputs in the
    // first, so a counter there comes from another output or from a file placed on purpose.
    const QString folder = homeFolder(QStringLiteral("names"));
    const QString other = homeFolder(QStringLiteral("other"));
    const auto ctrlFor = [](const QString &path) { return IM_ImageItemCtrl::imageItemCtrl(loadedItem(path)); };

    // Into its own folder as its own type: "_converted", then a counter once that file exists.
    const IM_ImageItemCtrlPtr a = ctrlFor(writeImage(quarters(8, 8), folder + QStringLiteral("/a.png"), "png"));
    ImageOutputNaming::autoRenameMediaItemView(*a, {a}, folder, QStringLiteral("png"));
    EXPECT_EQ(a->imageItem()->dstTitle(), QStringLiteral("a_converted"));
    EXPECT_EQ(a->imageItem()->dstFilePath(), folder + QStringLiteral("/a_converted.png"));
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement. Its existence is enough to make the name taken.
    QFile(a->imageItem()->dstFilePath()).open(QIODevice::WriteOnly);
    // Naming the same item again must add a counter to "a_converted", not a second "_converted".
    ImageOutputNaming::autoRenameMediaItemView(*a, {a}, folder, QStringLiteral("png"));
    EXPECT_EQ(a->imageItem()->dstTitle(), QStringLiteral("a_converted(1)"));

    // Two images with one title in one batch.
    const IM_ImageItemCtrlPtr j = ctrlFor(writeImage(quarters(8, 8), other + QStringLiteral("/b.jpg"), "jpeg"));
    const IM_ImageItemCtrlPtr p = ctrlFor(writeImage(quarters(8, 8), other + QStringLiteral("/b.png"), "png"));
    // Both want b.jpeg, and no such file exists yet, so the clash can be found only by comparing
    // the images of the batch with each other.
    ImageOutputNaming::autoRenameAllItem({j, p}, {j, p}, folder, QStringLiteral("jpeg"));
    EXPECT_NE(j->imageItem()->dstTitle(), p->imageItem()->dstTitle());
    // Compared as a set, which leaves open which of the two images gets the counter.
    EXPECT_EQ((std::set<QString> {j->imageItem()->dstTitle(), p->imageItem()->dstTitle()}),
              (std::set<QString> {QStringLiteral("b"), QStringLiteral("b(1)")}));

    // A counter already in the title is replaced, not added to; "(3)" is a whole title.
    QFile(folder + QStringLiteral("/photo(12).jpeg")).open(QIODevice::WriteOnly);
    QFile(folder + QStringLiteral("/photo(1).jpeg")).open(QIODevice::WriteOnly);
    const IM_ImageItemCtrlPtr photo
        = ctrlFor(writeImage(quarters(8, 8), other + QStringLiteral("/photo(12).png"), "png"));
    ImageOutputNaming::autoRenameMediaItemView(*photo, {photo}, folder, QStringLiteral("jpeg"));
    // The wanted photo(12).jpeg exists, so the title is cut to "photo" and counted from 1;
    // photo(1).jpeg exists too, which leaves photo(2).
    EXPECT_EQ(photo->imageItem()->dstTitle(), QStringLiteral("photo(2)"));
    QFile(folder + QStringLiteral("/(3).jpeg")).open(QIODevice::WriteOnly);
    const IM_ImageItemCtrlPtr three = ctrlFor(writeImage(quarters(8, 8), other + QStringLiteral("/(3).png"), "png"));
    ImageOutputNaming::autoRenameMediaItemView(*three, {three}, folder, QStringLiteral("jpeg"));
    // Removing "(3)" would leave an empty title, so the counter is added after it.
    EXPECT_EQ(three->imageItem()->dstTitle(), QStringLiteral("(3)(1)"));
}

// --- Loader --------------------------------------------------------------------------------------------------

TEST(ZQImageLoader, ReportsLoadedAndFailedFilesInPathOrder)
{
    const QString folder = homeFolder(QStringLiteral("load"));
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << writeImage(quarters(16, 8), folder + QStringLiteral("/%1.png").arg(i), "png");
    // The missing file sits between good ones, so that the order of the loaded items is tested
    // across a failure.
    paths.insert(2, folder + QStringLiteral("/missing.png"));

    ZQImageLoader loader;
    RecordingLoaderDelegate delegate;
    ASSERT_TRUE(loader.loadFiles(paths, 1, &delegate));
    // The state changes before loadFiles returns, without the event loop having run.
    EXPECT_EQ(loader.mediaLoadState(), ZQImageLoader::Loading);
    // A second load while one runs is refused and answers so.
    RecordingLoaderDelegate second;
    EXPECT_FALSE(loader.loadFiles(paths, 1, &second));
    ASSERT_TRUE(waitFor([&] { return delegate.ends == 1; }));
    EXPECT_EQ(delegate.starts, 1);
    EXPECT_EQ(loader.mediaLoadState(), ZQImageLoader::Finished);
    ASSERT_EQ(delegate.result.loadedItems.size(), 5);
    // The failed file leaves no hole: loadedItems[2] is 2.png although paths[2] is the missing
    // file.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(delegate.result.loadedItems[i]->displayName(), QStringLiteral("%1.png").arg(i));
    ASSERT_EQ(delegate.result.failedFiles.size(), 1);
    EXPECT_EQ(delegate.result.failedFiles[0].name, paths[2]);
    EXPECT_FALSE(delegate.result.isCancel);
    // Looked at only after the first load has ended, so a report for the refused load has had time
    // to arrive.
    EXPECT_EQ(second.ends, 0);

    // A finished loader takes the next load, and a load of nothing ends with an empty report.
    RecordingLoaderDelegate empty;
    // An empty list is accepted here and still reports its end, unlike startConvert(), which
    // refuses an empty batch.
    ASSERT_TRUE(loader.loadFiles({}, 1, &empty));
    ASSERT_TRUE(waitFor([&] { return empty.ends == 1; }));
    EXPECT_TRUE(empty.result.loadedItems.isEmpty());
    EXPECT_EQ(loader.mediaLoadState(), ZQImageLoader::Finished);
}

TEST(ZQImageLoader, CancellingListsTheFilesNotRead)
{
    const QString folder = homeFolder(QStringLiteral("load"));
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << writeImage(quarters(16, 8), folder + QStringLiteral("/%1.png").arg(i), "png");
    ZQImageLoader loader;
    RecordingLoaderDelegate delegate;
    {
        // Must be in place before loadFiles. With the queues held, none of the six reads can begin
        // before the cancel, so the count below does not depend on timing.
        PoolGate gate;
        ASSERT_TRUE(loader.loadFiles(paths, 1, &delegate));
        loader.cancelLoads();
    }
    // The gate is open by now, and the waiting jobs can run and find the load cancelled. A
    // cancelled load still reports its end, with the unread files listed.
    ASSERT_TRUE(waitFor([&] { return delegate.ends == 1; }));
    EXPECT_TRUE(delegate.result.isCancel);
    EXPECT_EQ(delegate.result.cancelledItems.size(), 6);
    EXPECT_TRUE(delegate.result.loadedItems.isEmpty());
}

TEST(ZQImageLoader, ALoaderDestroyedMidLoadReportsNothing)
{
    const QString folder = homeFolder(QStringLiteral("load"));
    const QString path = writeImage(quarters(16, 8), folder + QStringLiteral("/x.png"), "png");
    // Declared outside the block, so it outlives the loader and can record a report that comes too
    // late.
    RecordingLoaderDelegate delegate;
    {
        PoolGate gate;
        auto loader = std::make_unique<ZQImageLoader>();
        ASSERT_TRUE(loader->loadFiles({path}, 1, &delegate));
        // Destroyed while the gate still holds the job, so the job runs with its loader already
        // gone.
        loader.reset();
    }
    // The jobs finish on their own; nothing reaches the delegate of the gone loader.
    waitFor([] { return false; }, 300);
    // The wait above spends its full 300 ms running the event loop, so a late report would be
    // delivered and counted. No start is seen either, which means that loadFiles does not announce
    // it before returning.
    EXPECT_EQ(delegate.ends, 0);
    EXPECT_EQ(delegate.starts, 0);
}

// --- Batches ------------------------------------------------------------------------------------------------

TEST(ImageConverterManager, CancelMarksTheImagesNotStartedAndStillEndsOnce)
{
    const QString folder = homeFolder(QStringLiteral("cancel"));
    QList<IM_ImageItemCtrlPtr> items;
    for (int i = 0; i < 4; ++i) {
        auto ctrl = IM_ImageItemCtrl::imageItemCtrl(
            loadedItem(writeImage(quarters(16, 8), folder + QStringLiteral("/%1.png").arg(i), "png")));
        ctrl->setOutputFormat(QStringLiteral("public.jpeg"));
        items << ctrl;
    }
    ImageOutputNaming::autoRenameAllItem(items, items, folder, QStringLiteral("jpeg"));
    ImageConverterManager manager;
    RecordingBatchDelegate delegate;
    // Needed before the start: the delegate compares its count with this in the final callback.
    delegate.total = items.size();
    manager.setDelegate(&delegate);
    EXPECT_FALSE(manager.startConvert({}));
    {
        // Holds the queues so that no conversion begins before the cancel; otherwise some images
        // could end as converted.
        PoolGate gate;
        ASSERT_TRUE(manager.startConvert(items));
        EXPECT_FALSE(manager.startConvert(items)); // one batch at a time
        // Three calls have been made by now, an empty one, an accepted one and a refused one. Just
        // the accepted one announced itself, and it did so before startConvert returned.
        EXPECT_EQ(delegate.willStart, 1);
        manager.cancelConvert();
    }
    // Cancelling does not skip the final report; it comes once the gate has opened.
    ASSERT_TRUE(waitFor([&] { return delegate.allDone == 1; }));
    EXPECT_TRUE(delegate.allAfterEveryOne);
    EXPECT_FALSE(manager.isWorking());
    EXPECT_TRUE(manager.isCanceled());
    // Cancelled images count as finished, so progress still reaches the full number.
    EXPECT_EQ(manager.finishedTasks(), 4u);
    for (const auto &item : items)
        EXPECT_EQ(item->status(), IM_ImageItemCtrl::Cancelled);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.jpeg")}, QDir::Files).isEmpty());
}

// A batch of every kind of source converted to every writable type with a crop, a turn, a mirror,
// colour controls, a quality and a smaller size: every output exists under its own name, has the size
// asked for and shows the picture upright with the edits.
TEST(ImageConverterManager, ConvertsEverySourceToEveryWritableTypeUpright)
{
    const QString in = homeFolder(QStringLiteral("batch-in"));
    const QImage upright = quarters(64, 48);
    QStringList sources;
    // One JPEG for each orientation tag, all showing the same upright picture, so one set of
    // expected colours serves for all of them.
    for (int o = 1; o <= 8; ++o) {
        const QString path = in + QStringLiteral("/orient%1.jpg").arg(o);
        ASSERT_TRUE(writeJpegWithOrientation(upright, o, path));
        sources << path;
    }
    QImage withAlpha = upright.convertToFormat(QImage::Format_ARGB32);
    // A single transparent pixel gives the PNG an alpha channel that matters, yet lies in the
    // corner, away from the points sampled in the output.
    withAlpha.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    sources << writeImage(withAlpha, in + QStringLiteral("/pic.png"), "png");
    sources << writeImage(upright, in + QStringLiteral("/pic.bmp"), "bmp"); // the same title as pic.png
    // QImageWriter handles TIFF and WebP only when Qt's Image Formats plugins are installed.
    // Without them writeImage returns an empty path, and the check further down stops the test.
    sources << writeImage(upright, in + QStringLiteral("/pic.tiff"), "tiff");
    sources << writeImage(upright, in + QStringLiteral("/pic.webp"), "webp");
    {
        // A GIF source, made by the converter's own GIF writer.
        const IM_ImageItemPtr png = loadedItem(in + QStringLiteral("/pic.bmp"));
        ASSERT_TRUE(
            png->writeImage(upright, in + QStringLiteral("/anim.gif"), QStringLiteral("com.compuserve.gif"), {}));
        sources << in + QStringLiteral("/anim.gif");
    }
    for (const QString &s : sources)
        ASSERT_FALSE(s.isEmpty());

    for (const QString &type : ImageIOHelper::writableTypes()) {
        if (ImageIOHelper::unsupportedTypes().contains(type))
            continue;
        SCOPED_TRACE(type.toStdString());
        // A folder for each extension lets the listing at the end be compared with the size of one
        // batch.
        const QString out = homeFolder(QStringLiteral("batch-out/") + ImageIOHelper::preferredExtension(type));
        QList<IM_ImageItemCtrlPtr> items;
        for (const QString &source : sources) {
            // Loaded afresh for each type, so that no edit or output name carries over from the
            // previous round.
            const IM_ImageItemPtr item = loadedItem(source);
            ASSERT_TRUE(item->valid()) << source.toStdString();
            auto ctrl = IM_ImageItemCtrl::imageItemCtrl(item);
            ctrl->setOutputFormat(type);
            // The left half (red over blue), turned clockwise (blue left, red right), mirrored
            // (red left, blue right), a little more contrast, quality 0.8, half size.
            ctrl->setCropRect(QRectF(0, 0, 32, 48));
            ctrl->rotate(false);
            ctrl->flip(false);
            // Pure colours survive this: 255 becomes (255 - 127.5) * 1.2 + 127.5 = 280.5, held at
            // 255, and 0 becomes -25.5, held at 0. The samples can therefore still be compared
            // with plain red and blue.
            ctrl->setContrast(1.2);
            QVariantMap opts = ctrl->convertOpts();
            opts[IM_ImageItemCtrl::kQualityKey] = 0.8;
            opts[IM_ImageItemCtrl::kKeepOriginalSizeKey] = false;
            // The 32 x 48 crop measures 48 x 32 once turned, so 24 x 16 halves it without
            // distortion.
            opts[IM_ImageItemCtrl::kPixelWidthKey] = 24;
            opts[IM_ImageItemCtrl::kPixelHeightKey] = 16;
            ctrl->setConvertOpts(opts);
            items << ctrl;
        }
        // Four sources share the title "pic", so the whole batch is named together before it
        // starts.
        ImageOutputNaming::autoRenameAllItem(items, items, out, ImageIOHelper::preferredExtension(type));
        ImageConverterManager manager;
        RecordingBatchDelegate delegate;
        delegate.total = items.size();
        manager.setDelegate(&delegate);
        ASSERT_TRUE(manager.startConvert(items));
        ASSERT_TRUE(waitFor([&] { return delegate.allDone == 1; }));
        EXPECT_EQ(delegate.oneDone, items.size());

        std::set<QString> names;
        for (const auto &item : items) {
            const QString path = item->imageItem()->dstFilePath();
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(item->status(), IM_ImageItemCtrl::Converted) << item->error().toStdString();
            names.insert(path);
            QImageReader reader(path);
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            EXPECT_EQ(image.size(), QSize(24, 16));
            // The seam between the colours is at x = 12; 5 and 18 lie well to either side, clear
            // of the blending from scaling and lossy encoding.
            EXPECT_TRUE(near(image.pixelColor(5, 8), Qt::red)) << image.pixelColor(5, 8).name().toStdString();
            EXPECT_TRUE(near(image.pixelColor(18, 8), Qt::blue)) << image.pixelColor(18, 8).name().toStdString();
        }
        // Equal counts mean that no two images were given the same path.
        EXPECT_EQ(names.size(), std::size_t(items.size()));
        // Nothing but the outputs: no temporary files are left behind.
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), items.size());
    }
}

TEST(IM_ImageItemCtrl, TransparentPicturesBecomeWhiteInTypesWithoutAlpha)
{
    const QString folder = homeFolder(QStringLiteral("alpha"));
    QImage clear(8, 8, QImage::Format_ARGB32);
    // Qt::transparent is black with alpha 0, so merely dropping the alpha would give a black JPEG.
    // White shows that the picture was laid over a white ground.
    clear.fill(Qt::transparent);
    auto ctrl
        = IM_ImageItemCtrl::imageItemCtrl(loadedItem(writeImage(clear, folder + QStringLiteral("/c.png"), "png")));
    ctrl->setOutputFormat(QStringLiteral("public.jpeg"));
    ImageOutputNaming::autoRenameMediaItemView(*ctrl, {ctrl}, folder, QStringLiteral("jpeg"));
    // Converts directly, without the manager, so the result can be checked as soon as the call
    // returns.
    ASSERT_TRUE(ctrl->convert()) << ctrl->error().toStdString();
    // A flat picture loses little in JPEG, so a much tighter tolerance than the default is used.
    EXPECT_TRUE(near(QImage(ctrl->imageItem()->dstFilePath()).pixelColor(4, 4), Qt::white, 8));
}
