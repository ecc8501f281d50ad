/*
 * Plays back scripted media items through the loader's delegate interface, driven by zero-delay
 * timers. Requests wait in a queue; schedule() arranges a turn, and step() takes the front request
 * and moves it on by one start or one file, then arranges the next turn. Cancelling only sets
 * flags that step() and loadOne() look at, which is how a cancelled request still gets its end
 * report. Delegates may cancel from inside a callback or disappear between turns, so the flag and
 * the delegate are checked again around the questions.
 */
#pragma once

#include "ZQMediaLoader.h"

#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

// A media loader that answers from a script instead of probing, for the tests of the parts that
// import media. It holds the real loader's conversation exactly: the same callbacks in the same
// order with the same keys, a start and an end for every request (also a cancelled one), one file
// per event-loop turn, nothing from inside loadFiles/loadDVD, DRM kinds refused with "ErrorType" 2.
// Install it with ZQMediaLoader::setDefaultMediaLoader(std::make_unique<FakeMediaLoader>()).
//
// A path without a script fails (nothing loaded), like a file the prober cannot read.
class FakeMediaLoader : public ZQMediaLoader
{
public:
    // The items a path loads; each load hands out fresh copies.
    void setItems(const QString &path, const IM_MediaItemList &items) { m_scripts[path] = items; }
    // A plain file item of that path and length, with a 320x240 25 fps video stream and/or one
    // stereo 44.1 kHz audio stream.
    static IM_MediaItemPtr makeItem(const QString &path, double length, bool video = true, bool audio = true)
    {
        auto info = std::make_shared<ZQMediaFileInfo>();
        info->mediaFileName = path;
        info->duration = length;
        ZQProgramInfo program;
        program.mediaLength = length;
        if (video) {
            ZQStreamInfo v;
            v.kind = ZQStreamInfo::Kind::Video;
            v.ID = 1;
            // The lowest byte is the first character: 0x48 is "H", then 0x32 "2", 0x36 "6" and
            // 0x34 "4".
            v.fourCC = 0x34363248u; // "H264"
            v.bitRate = 500000;
            v.videoSrcInfo.width = v.videoSrcInfo.codedWidth = 320;
            v.videoSrcInfo.height = v.videoSrcInfo.codedHeight = 240;
            v.videoSrcInfo.frameRate = 25;
            program.videoStreamInfos << v;
        }
        if (audio) {
            ZQStreamInfo a;
            a.kind = ZQStreamInfo::Kind::Audio;
            a.ID = 2;
            a.fourCC = 0x20434141u; // "AAC "
            a.bitRate = 128000;
            a.audioInfo.sampleRate = 44100;
            a.audioInfo.channels = 2;
            a.streamDescription = QStringLiteral("1: Unknown - AAC 2ch");
            program.audioStreamInfos << a;
        }
        // With both video and audio off the program has no streams, but the item still has its
        // length.
        info->programInfos << program;
        return IM_MediaItem::create(program, info);
    }

    // Every request's files and fast-load type, in order.
    struct Made
    {
        QVariantList files;
        int fastLoadType = 0;
        bool isDVD = false;
    };
    // Filled as soon as a load is asked for, so a test can check it without running the event
    // loop.
    QList<Made> requests;
    int cancelCalls = 0;

    // Already 1 when a load has only been queued. During the end report of the last request it is
    // 0, as end() has by then taken the request out.
    int mediaLoadState() const override { return (m_current || !m_queue.empty()) ? 1 : 0; }

    using ZQMediaLoader::loadFiles;
    RequestId loadFiles(const QVariantList &files, int fastLoadType, ZQMediaLoaderDelegate *delegate) override
    {
        return enqueue(files, fastLoadType, false, delegate);
    }
    RequestId loadDVD(const QString &path, ZQMediaLoaderDelegate *delegate) override
    {
        // A DVD is a request with a single entry, its path, and fast-load type 0.
        return enqueue({path}, 0, true, delegate);
    }
    void cancelLoads() override
    {
        ++cancelCalls;
        // Waiting requests are only marked, not dropped, because their delegates still expect a
        // start and an end.
        for (auto &r : m_queue)
            r->cancelled = true;
        if (m_current)
            m_current->cancelled = true;
        schedule();
    }
    void cancelLoad(RequestId id) override
    {
        // An id that is unknown or already ended matches nothing, and the turn arranged below
        // changes nothing.
        for (auto &r : m_queue) {
            if (r->id == id)
                r->cancelled = true;
        }
        if (m_current && m_current->id == id)
            m_current->cancelled = true;
        schedule();
    }
    // Stored and handed back only; no load here is timed.
    void setPerFileTimeLimit(std::chrono::milliseconds limit) override { m_limit = limit; }
    std::chrono::milliseconds perFileTimeLimit() const override { return m_limit; }

private:
    struct Request
    {
        RequestId id = 0;
        QVariantList files;
        bool isDVD = false;
        ZQMediaLoaderDelegate *delegate = nullptr;
        // Tells whether the delegate still exists, since the pointer above cannot.
        std::weak_ptr<const void> alive;
        bool started = false;
        bool cancelled = false;
        // Index of the file to load next. When the request is cancelled, the files from here on
        // are the ones reported as cancelled.
        int next = 0;
        IM_MediaItemList loaded;
        QVariantList failed;
    };

    RequestId enqueue(const QVariantList &files, int type, bool dvd, ZQMediaLoaderDelegate *delegate)
    {
        requests << Made {files, type, dvd};
        auto r = std::make_unique<Request>();
        r->id = m_nextId++;
        r->files = files;
        r->isDVD = dvd;
        r->delegate = delegate;
        // A request without a delegate leaves the token empty, which also counts as expired; the
        // checks therefore look at the pointer as well.
        if (delegate)
            r->alive = delegate->lifetimeToken();
        const RequestId id = r->id;
        m_queue.push_back(std::move(r));
        schedule();
        return id;
    }

    void schedule()
    {
        // At most one turn is pending: three loads asked for in a row arrange one timer, and
        // step() arranges the following turns.
        if (m_scheduled)
            return;
        m_scheduled = true;
        // The timer is bound to a member object, so destroying the loader also drops the pending
        // turn and the captured this is not used afterwards.
        QTimer::singleShot(0, &m_context, [this] {
            // Cleared before the step, or the step could not arrange the next turn and the queue
            // would stall.
            m_scheduled = false;
            step();
        });
    }

    ZQMediaLoaderDelegate *delegate() const
    {
        // Looked up anew for each question, because the previous callback may have destroyed the
        // delegate.
        return m_current && m_current->delegate && !m_current->alive.expired() ? m_current->delegate : nullptr;
    }

    // One turn: start a request, or load one file of it, or end it.
    void step()
    {
        if (!m_current) {
            if (m_queue.empty())
                return;
            m_current = std::move(m_queue.front());
            m_queue.pop_front();
        }
        Request &r = *m_current;
        if (!r.started) {
            r.started = true;
            QVariantMap info {{ZQMediaLoaderKeys::AllLoadFiesCountKey, r.files.size()},
                              {ZQMediaLoaderKeys::IsDVDKey, r.isDVD}};
            if (r.isDVD)
                info.insert(ZQMediaLoaderKeys::DVDPathKey, r.files.value(0));
            if (auto *d = delegate())
                d->mediaLoaderDidStartLoad(*this, info);
            // The delegate may have cancelled in the start callback just above; the DVD questions
            // are then skipped.
            if (r.isDVD && !r.cancelled) {
                if (auto *d = delegate())
                    d->mediaLoaderShouldAnalysisWhenLoadDVD(*this);
                if (auto *d = delegate(); d && !r.cancelled)
                    d->mediaLoaderDidStartAnalysisDVD(*this, info);
            }
        } else if (!r.cancelled && r.next < r.files.size()) {
            if (loadOne(r))
                ++r.next; // a file cancelled halfway stays among the cancelled ones
        }
        // The end shares a turn with the last piece of work: two files take three turns, namely
        // start, first file, second file and end. An empty or cancelled request starts and ends in
        // one turn, and one whose delegate has gone stops early. end() destroys the request, so r
        // must not be used after it.
        if (r.cancelled || r.next >= r.files.size() || (r.delegate && r.alive.expired()))
            end();
        schedule();
    }

    // False when the request was cancelled before the file's questions were all asked.
    bool loadOne(Request &r)
    {
        const QVariant file = r.files.at(r.next);
        const QString path = pathOfFile(file);
        const QVariantMap info {{ZQMediaLoaderKeys::CurrentFileKey, file},
                                {ZQMediaLoaderKeys::LoadedFileCountKey, r.next + 1},
                                {ZQMediaLoaderKeys::AllLoadFiesCountKey, r.files.size()},
                                {ZQMediaLoaderKeys::IsDVDKey, r.isDVD}};
        if (auto *d = delegate())
            d->mediaLoaderDidStartLoadFile(*this, info);
        if (r.cancelled)
            return false;
        // Without a delegate the file's own path is looked up in the scripts.
        std::optional<QString> probePath = path;
        if (auto *d = delegate())
            probePath = d->mediaLoaderLoadPathForFile(*this, file, info);
        if (r.cancelled)
            return false;
        std::optional<QString> name;
        if (auto *d = delegate())
            name = d->mediaLoaderMediaNameForFile(*this, file, info);
        if (r.cancelled)
            return false;
        // Judged by the requested path, not by the one the delegate returned, and in lower case,
        // so "Song.M4P" is refused too. It comes after the questions, so they are asked for
        // refused files as well.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("m4p") || suffix == QLatin1String("aa") || suffix == QLatin1String("aax")) {
            // This entry is a map, while an ordinary failure below adds just the path; a reader of
            // the failed list meets both kinds.
            r.failed << QVariantMap {{ZQMediaLoaderKeys::NameKey, path},
                                     {ZQMediaLoaderKeys::PathKey, path},
                                     {ZQMediaLoaderKeys::ErrorTypeKey, 2}};
            return true;
        }
        // A delegate that gives no path skips the file: it counts as done but appears neither as
        // loaded nor as failed.
        if (!probePath || probePath->isEmpty())
            return true;
        IM_MediaItemList items;
        for (const auto &item : m_scripts.value(*probePath)) {
            // Copied so that renaming here, or changes by the receiver, leave the script intact
            // for the next load.
            auto copy = item->copy();
            if (name)
                copy->setDisplayName(*name);
            items << copy;
        }
        // Only the answer used without a delegate; a delegate may fail a file that has items or
        // accept one that has none.
        bool failed = items.isEmpty();
        if (auto *d = delegate())
            failed = d->mediaLoaderIsLoadingFailedForFile(*this, file, items);
        if (r.cancelled)
            return false;
        if (failed) {
            r.failed << path;
            return true;
        }
        std::optional<IM_MediaItemList> kept = items;
        if (auto *d = delegate())
            kept = d->mediaLoaderItemsShouldLoadFromItems(*this, items, info);
        // An empty answer drops the items without marking the file as failed. Cancelling during
        // that question comes too late for this file: its items stay and it counts as done.
        if (kept)
            r.loaded += *kept;
        return true;
    }

    void end()
    {
        // Taken out before the delegate is told, so a load or cancel from inside the end callback
        // meets a loader that has finished with this request.
        std::unique_ptr<Request> r = std::move(m_current);
        QVariantList notLoaded;
        if (r->cancelled) {
            // With five files and a cancel during the third, next is 2, so the third to fifth are
            // listed. What the first two loaded is still handed over.
            for (qsizetype i = r->next; i < r->files.size(); ++i)
                notLoaded << r->files.at(i);
        }
        QVariantMap info {{ZQMediaLoaderKeys::LoadedItemsKey, QVariant::fromValue(r->loaded)},
                          {ZQMediaLoaderKeys::FailLoadFilesKey, r->failed},
                          {ZQMediaLoaderKeys::CancelItemsKey, notLoaded},
                          {ZQMediaLoaderKeys::IsCancelKey, r->cancelled},
                          {ZQMediaLoaderKeys::IsDVDKey, r->isDVD}};
        if (r->isDVD)
            info.insert(ZQMediaLoaderKeys::DVDPathKey, r->files.value(0));
        if (r->delegate && !r->alive.expired())
            r->delegate->mediaLoaderDidEndLoad(*this, info);
    }

    QObject m_context;
    // Items by path; looking up a path that was never set gives an empty list, which counts as a
    // failure by default.
    QHash<QString, IM_MediaItemList> m_scripts;
    std::deque<std::unique_ptr<Request>> m_queue;
    std::unique_ptr<Request> m_current;
    RequestId m_nextId = 1;
    bool m_scheduled = false;
    std::chrono::milliseconds m_limit {30000};
};
