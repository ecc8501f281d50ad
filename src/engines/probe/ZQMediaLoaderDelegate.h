#pragma once

#include "IM_MediaItem.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

class ZQMediaLoader;

// What a loader tells the object that started a load, and what it asks it. Every method has a
// default body, so a delegate implements only what it needs; each default says what the loader does
// when the delegate leaves the method out.
//
// All calls arrive on the main thread, in this order for one load:
//   mediaLoaderDidStartLoad
//   for a DVD load: mediaLoaderShouldAnalysisWhenLoadDVD, then mediaLoaderDidStartAnalysisDVD
//   per file: mediaLoaderDidStartLoadFile, mediaLoaderLoadPathForFile, mediaLoaderMediaNameForFile,
//             (the file is probed on the loader's thread)
//             mediaLoaderIsLoadingFailedForFile, then unless it failed mediaLoaderItemsShouldLoadFromItems
//   mediaLoaderDidEndLoad (always, also after a cancel or a refused file)
// A refused file (no path to probe) skips the probe and the last two per-file questions.
//
// The user-info maps carry the keys of ZQMediaLoader (CurrentFileKey and so on). A delegate may call
// the loader from inside a callback (cancel, start another load).
//
// Lifetime: the loader does not own its delegate. A delegate that is destroyed while its load runs is
// simply forgotten: its load is cancelled and no further call reaches it.
class ZQMediaLoaderDelegate
{
public:
    ZQMediaLoaderDelegate() = default;
    ZQMediaLoaderDelegate(const ZQMediaLoaderDelegate &) { }
    ZQMediaLoaderDelegate &operator=(const ZQMediaLoaderDelegate &) { return *this; }
    virtual ~ZQMediaLoaderDelegate() = default;

    // userInfo: "AllLoadFiesCountKey", "isDVD", and "DVDPathKey" for a DVD load.
    virtual void mediaLoaderDidStartLoad(ZQMediaLoader &, const QVariantMap & /*userInfo*/) { }
    // Whether the disc's titles are analysed (all titles with their streams). Default true; false loads
    // only the main (longest) title, without reading its VOB data.
    virtual bool mediaLoaderShouldAnalysisWhenLoadDVD(ZQMediaLoader &) { return true; }
    virtual void mediaLoaderDidStartAnalysisDVD(ZQMediaLoader &, const QVariantMap & /*userInfo*/) { }
    // userInfo: "CurrentFileKey" (the path, or a map with "path" and "name"), "LoadedFileCountKey" (the
    // 1-based number of this file), "AllLoadFiesCountKey", "isDVD".
    virtual void mediaLoaderDidStartLoadFile(ZQMediaLoader &, const QVariantMap & /*userInfo*/) { }
    // The path to probe for the current file, or nullopt to refuse it. Default: the file's own path.
    virtual std::optional<QString> mediaLoaderLoadPathForFile(ZQMediaLoader &, const QVariant &file,
                                                              const QVariantMap &loadingInfo);
    // A name for the items of the current file (their display name), or nullopt for their own.
    virtual std::optional<QString> mediaLoaderMediaNameForFile(ZQMediaLoader &, const QVariant & /*file*/,
                                                               const QVariantMap & /*loadingInfo*/)
    {
        return std::nullopt;
    }
    // Whether the file counts as failed (reported under "FailLoadFilesKey"). Default: nothing loaded.
    virtual bool mediaLoaderIsLoadingFailedForFile(ZQMediaLoader &, const QVariant & /*file*/,
                                                   const IM_MediaItemList &loadedItems)
    {
        return loadedItems.isEmpty();
    }
    // The items to keep of the current file, or nullopt for none. Default: all.
    virtual std::optional<IM_MediaItemList> mediaLoaderItemsShouldLoadFromItems(ZQMediaLoader &,
                                                                                const IM_MediaItemList &items,
                                                                                const QVariantMap & /*loadingInfo*/)
    {
        return items;
    }
    // userInfo: "LoadedItemsKey", "FailLoadFilesKey", "CancelItemsKey", "isCancel", "isDVD", and
    // "DVDPathKey" for a DVD load.
    virtual void mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap & /*userInfo*/) { }

    // The loader watches this token to learn that the delegate is gone.
    std::weak_ptr<const void> lifetimeToken() const { return m_alive; }

private:
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};
