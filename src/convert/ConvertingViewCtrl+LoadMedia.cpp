// Adding media to the list through an import front end, and the rows' thumbnails.
#include "ConvertingViewCtrl.h"

#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "ImportPictureLog.h"
#include "IsDVDFolder.h"
#include "MainThread.h"
#include "MediaLoaderCtr.h"
#include "SubtitleChoice.h"
#include "ThumbnailCenter.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Both places that ask for pictures of plain files use this size, so a row looks the same
// whichever way its item came in; 240 by 135 is 16:9.
const QSize kRowThumbnailSize(240, 135);

// The program set on the item wins over the id in its media info. addThumbnail asks with this id
// and onThumbnailEnd compares against it, so both have to go through here or an answer would not
// find its row.
int programIdOf(const IM_MediaItem &item)
{
    return item.programInfo() ? item.programInfo()->ID : item.mediaInfo().programId;
}

} // namespace

// Each load gets a front end of its own, so every loader function calls this first. A front end
// still listed in m_runningLoaders stays alive through that list and is let go in
// importFileDidEnd. The factory may return null; m_mediaLoader is then empty and run() does
// nothing.
void ConvertingViewCtrl::initMediaLoader()
{
    // A replaced front end whose import still runs is kept until that import ends.
    if (m_mediaLoader && !m_runningLoaders.contains(m_mediaLoader))
        releaseLater(std::exchange(m_mediaLoader, nullptr));
    m_mediaLoader = m_importerFactory ? std::shared_ptr<MediaImportFrontEnd>(m_importerFactory())
                                      : std::make_shared<MediaLoaderCtr>();
    if (m_mediaLoader) {
        m_mediaLoader->setDelegate(this);
        if (m_listType == 0)
            m_mediaLoader->setAnalyticsSender(m_analytics);
    }
}

namespace {

void run(ConvertingViewCtrl &list, const std::shared_ptr<MediaImportFrontEnd> &loader,
         QList<std::shared_ptr<MediaImportFrontEnd>> &running, const QString &loadType, int type,
         const QVariantList &files)
{
    if (!loader)
        return;
    if (list.medialistType() == 0) {
        list.setStrLoadType(loadType);
        loader->setStrLoadType(loadType);
    }
    // Listed before the sheet runs: an import that ends inside runSheet() already looks for its
    // front end in this list, and an entry added afterwards would never be taken out.
    running.append(loader);
    loader->runSheet(type, files);
}

QVariantList toVariants(const QStringList &paths)
{
    QVariantList files;
    for (const QString &path : paths)
        files << path;
    return files;
}

} // namespace

void ConvertingViewCtrl::loaderFiles()
{
    initMediaLoader();
    run(*this, m_mediaLoader, m_runningLoaders, QStringLiteral("Mac"), m_listType == 1 ? 10 : 1, {});
}

void ConvertingViewCtrl::loaderFolder()
{
    initMediaLoader();
    // With list type 1 this asks for the same sheet type as loaderFiles, 10; the other lists use
    // 16 here and 1 there.
    run(*this, m_mediaLoader, m_runningLoaders, QStringLiteral("Mac"), m_listType == 1 ? 10 : 16, {});
}

void ConvertingViewCtrl::loaderDragFiles(const QStringList &paths)
{
    initMediaLoader();
    // Type 0 goes with paths that are already known, as it does in loaderDVDFilePath; the sheet
    // types pass an empty list.
    run(*this, m_mediaLoader, m_runningLoaders, QStringLiteral("Mac"), 0, toVariants(paths));
}

void ConvertingViewCtrl::loaderDVDFilePath(const QString &path)
{
    initMediaLoader();
    run(*this, m_mediaLoader, m_runningLoaders, QStringLiteral("DVD"), 0, {path});
}

void ConvertingViewCtrl::loaderDVDWithType(int importType)
{
    initMediaLoader();
    run(*this, m_mediaLoader, m_runningLoaders, QStringLiteral("DVD"), importType, {});
}

// Asks for pictures only for items that bring none, then adds the rows by the same route as an
// import that has ended. A null item is skipped here but still passed on in the list.
void ConvertingViewCtrl::loadItemsWithThumbmail(const IM_MediaItemList &items)
{
    const auto log = newPictureLog();
    for (const auto &item : items) {
        if (item && item->image().isNull()) {
            log->noteAsked();
            ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(item->mediaPath(), log.get(),
                                                                             kRowThumbnailSize);
        }
    }
    // Closed after the last noteAsked(), just as the import path closes its log with the last
    // batch.
    log->close();
    loadItems(items);
}

std::shared_ptr<ImportPictureLog> ConvertingViewCtrl::newPictureLog()
{
    return ImportPictureLog::keptIn(m_pictureLogs, *this, QStringLiteral("ConvertingViewCtrl"));
}

void ConvertingViewCtrl::loadItems(const IM_MediaItemList &items)
{
    // The null loader says that no front end is to be released.
    importFileDidEnd(nullptr, items, {});
}

void ConvertingViewCtrl::mediaLoaderDidStartLoad(MediaImportFrontEnd &, const QStringList &files)
{
    // Telling DVD folders apart looks at the disk, twice per file: for hundreds of files that is done
    // away from the main thread, and the pictures are asked for when the answer comes back. The
    // sources' folders are looked through for subtitle files there too, ahead of the rows.
    const auto wanted = [](const QStringList &paths) {
        // These kinds are left out by suffix alone, without looking at the disk; the suffix is
        // lowercased first, so "ISO" matches too.
        static const QStringList discKinds
            = {QStringLiteral("iso"), QStringLiteral("ifo"), QStringLiteral("bup"), QStringLiteral("dvdmedia")};
        QStringList pictures;
        for (const QString &path : paths) {
            const QString ext = QFileInfo(path).suffix().toLower();
            if (discKinds.contains(ext))
                continue;
            // A VOB is judged by the folder it lies in: for /d/VIDEO_TS/VTS_01_1.VOB the test is
            // made on /d/VIDEO_TS. Other paths are tested themselves.
            const QString candidate = ext == QLatin1String("vob") ? QFileInfo(path).path() : path;
            if (!isDVDFolder(candidate))
                pictures << path;
        }
        return pictures;
    };
    // Held weakly because the work below can outlast the list; a strong reference would keep the
    // log alive after its owner.
    const std::weak_ptr<ImportPictureLog> weakLog = newPictureLog();
    const auto ask = [weakLog](const QStringList &pictures, bool last) {
        const auto log = weakLog.lock(); // gone with the list
        if (!log)
            return;
        for (const QString &path : pictures) {
            log->noteAsked();
            ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(path, log.get(), kRowThumbnailSize);
        }
        if (last)
            log->close();
    };
    // Refused only while the application shuts down, when no picture is wanted any more. The pictures
    // are asked for a batch per turn of the main thread: hundreds at once would hold it for tens of
    // milliseconds.
    GlobalQueue::async([files, wanted, ask] {
        const QStringList pictures = wanted(files);
        SubtitleChoice::listFoldersOf(files);
        constexpr qsizetype kBatch = 50;
        // With 120 pictures the batches start at 0, 50 and 100, and only the one at 100 is last,
        // since 100 + 50 >= 120. With exactly 100 the batch at 50 is last, so no empty batch
        // follows.
        for (qsizetype at = 0; at < pictures.size(); at += kBatch)
            dispatchOnMainThread(
                [ask, batch = pictures.mid(at, kBatch), last = at + kBatch >= pictures.size()] { ask(batch, last); });
        // Without pictures the loop never runs, so the log has to be closed by a call of its own.
        if (pictures.isEmpty())
            dispatchOnMainThread([ask] { ask({}, true); });
    });
}

void ConvertingViewCtrl::importFileDidEnd(MediaImportFrontEnd *loader, const IM_MediaItemList &items,
                                          const QStringList &)
{
    if (loader) {
        for (qsizetype i = 0; i < m_runningLoaders.size(); ++i) {
            if (m_runningLoaders.at(i).get() == loader) {
                // Handed to releaseLater instead of being dropped here, because the front end may
                // still be inside the call that reports its end.
                releaseLater(m_runningLoaders.takeAt(i));
                break;
            }
        }
    }
    if (m_bAutoTest) {
        importFullFormatMediaItems(items);
        return;
    }
    // Rows go in before their disc pictures are asked for, so an answer finds the row it belongs
    // to.
    addMediaFiles(items);
    addThumbnail(items);
}

// Covers only items that are not plain files; pictures for files are asked for in
// mediaLoaderDidStartLoad or loadItemsWithThumbmail.
void ConvertingViewCtrl::addThumbnail(const IM_MediaItemList &items)
{
    for (const auto &item : items) {
        if (!item || item->mediaType() == IM_MediaItem::MediaTypeFile)
            continue;
        // The picture is taken a little way in, as far as the length allows. An item beginning at
        // 100 is asked for at 110 when it is 30 long, at 105 when it is 8 or exactly 10 long, and
        // at 100 when it is 5 or shorter.
        double time = item->begin();
        if (item->length() > 10)
            time += 10;
        else if (item->length() > 5)
            time += 5;
        ThumbnailCenter::defaultThumbnailCenter().thumbnailWithDVDPath(
            item->mediaPath(), this, std::trunc(time), programIdOf(*item), item->iDOfSelectedVideoStream());
    }
}

// Gives a finished picture to each row that matches by path, program and time. One answer can
// serve several rows, since the same source may be listed more than once.
void ConvertingViewCtrl::onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID)
{
    auto &center = ThumbnailCenter::defaultThumbnailCenter();
    bool handled = false;
    // Asked once, not per row.
    const bool piece = isDVDPiece(mediaPath);
    // The loop walks a copy, so a change to m_rows while a row is being updated cannot upset the
    // iteration.
    const Rows rows = m_rows;
    for (const auto &row : rows) {
        const IM_MediaItemPtr item = row->mediaItem();
        if (!item)
            continue;
        // For VOB and VRO files the reported path may be just the tail of the row's path:
        // "VTS_01_1.VOB" matches a row on "/d/VIDEO_TS/VTS_01_1.VOB".
        if (item->mediaPath() != mediaPath && !(piece && item->mediaPath().endsWith(mediaPath)))
            continue;
        // Titles of one disc can share a path, so the program id tells their rows apart.
        if (item->mediaType() != IM_MediaItem::MediaTypeFile && programIdOf(*item) != programID)
            continue;
        const qint64 begin = qint64(item->trimBegin());
        // A row trimmed to begin at 42.8 takes only a picture of second 42. An untrimmed row takes
        // the first picture that comes and ignores later ones.
        if ((begin > 0 && begin != qint64(thumbnailTime)) || (begin == 0 && !row->thunmbnailPath().isEmpty()))
            continue;
        // Set before the pick, so a matching row whose picture turns out empty does not lead to a
        // second pick below.
        handled = true;
        const QString thumbnail = center.pickThumbnailWithMediaPath(mediaPath, thumbnailTime, programID);
        if (thumbnail.isEmpty())
            continue;
        m_thumbnailDic.insert(mediaPath, thumbnail);
        row->setThunmbnailPath(thumbnail);
        item->setThumbnailPath(thumbnail);
    }
    if (!handled) {
        // The row may not exist yet: its insertion picks the picture up.
        const QString thumbnail = center.pickThumbnailWithMediaPath(mediaPath, thumbnailTime, programID);
        if (!thumbnail.isEmpty())
            m_thumbnailDic.insert(mediaPath, thumbnail);
    }
}

bool ConvertingViewCtrl::isDVDPiece(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("vob") || ext == QLatin1String("vro");
}

bool ConvertingViewCtrl::isDVDFolder(const QString &path)
{
    return IsDVDFolder(path);
}
