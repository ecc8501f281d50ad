#pragma once

#include "IM_MediaItem.h"
#include "MediaImportFrontEnd.h"
#include "MediaLoaderPresenter.h"
#include "ZQMediaLoader.h"
#include "ZQMediaLoaderDelegate.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class VOBRepairRun;

// The import front end every page goes through: from an import type and the given paths (or an open
// panel's answer) it decides what to load, refuses what the type does not take, turns folders into
// file lists (one level deep), replaces DVD file pieces by their IFO files, hands camcorder folders to
// the camera manager, repairs damaged VOB files, and has the shared media loader probe the rest while
// its progress sheet shows. At the end it filters what loaded (DVD main title, too-short items,
// codecs the program does not convert), tells the user about failures, and hands the owner the items.
//
// Import types:
//   0  given paths (drops, hand-overs)          8  a whole disc as one item, chosen in a panel
//   1  files chosen in a panel                  9  a whole disc as one item, given
//   2  a DVD folder or disc image (panel)       10 video files for a burn list (panel)
//   3  an ISO image (panel; then loaded as 2)   11 given paths for a burn list
//   4  an IFO file (panel; then loaded as 1)    12 one video file (panel)
//   5  a DVD bundle (panel)                     13 images (panel)
//   6  one media file or DVD folder, given      14 given images
//   7  one media file (panel)                   15 one disc path (drag test only)
//                                               16 a folder (panel; then loaded as 0)
//
// Every import ends with exactly one importFileDidEnd to the owner: with the kept items, or empty when
// it was refused, cancelled or found nothing. A refusal is reported from the event loop, never from
// inside runSheet. One import runs at a time; a request made while one runs is refused.
//
// Cancel stops this import's own load request only; other imports that share the loader go on.
//
// Given paths are looked at (folders listed, discs told apart) on a worker, so that a folder of
// thousands of files leaves the window responsive; when that takes long the progress sheet shows, and
// its Cancel ends the import there.
//
// Main thread only.
class MediaLoaderCtr : public MediaImportFrontEnd, public ZQMediaLoaderDelegate
{
public:
    // Whether a folder is a camcorder folder (asked on a worker), and where such a folder goes (on the
    // main thread) (default: the shared camera device manager).
    struct CameraFolders
    {
        std::function<bool(const QString &folder)> isAVCHDFolder;
        std::function<void(const QString &folder)> addAVCHDFolder;
    };
    // Runs the disc-information program on a disc or folder and answers its output (empty when there
    // is no such program or it failed). The answer may come later; it never blocks.
    using DiscInfoRunner = std::function<void(const QString &path, std::function<void(const QString &output)> done)>;

    MediaLoaderCtr();
    ~MediaLoaderCtr() override;
    MediaLoaderCtr(const MediaLoaderCtr &) = delete;
    MediaLoaderCtr &operator=(const MediaLoaderCtr &) = delete;

    // --- Collaborators ---------------------------------------------------------------------------
    // What the import shows (default: nothing; panels answer as cancelled).
    void setPresenter(std::unique_ptr<MediaLoaderPresenter> presenter);
    MediaLoaderPresenter &presenter() const { return *m_presenter; }
    // The loader (default: the shared media loader, fetched on first need).
    void setMediaLoader(ZQMediaLoader *loader) { m_loader = loader; }
    // The loader of image imports, types 13 and 14 (default: the media loader).
    void setImageLoader(ZQMediaLoader *loader) { m_imageLoader = loader; }
    void setCameraFolders(CameraFolders folders) { m_camera = std::move(folders); }
    void setDiscInfoRunner(DiscInfoRunner runner) { m_discInfo = std::move(runner); }
    // The discs now in drives (default: none known).
    void setDiscList(std::function<QStringList()> discs) { m_discs = std::move(discs); }
    // Whether the conversion engine decodes a codec, by its short name (default: the probe engine's
    // answer). Items in a codec it cannot decode are removed, with a message.
    void setDecoderCheck(std::function<bool(const QString &codecName)> canDecode)
    {
        m_canDecode = std::move(canDecode);
    }
    // The address the failure messages' note leads to (default: the configured "SupportURL"); without
    // one the note is left out.
    void setSupportUrl(const QString &url) { m_supportUrl = url; }
    QString supportUrl() const;
    // The damaged-VOB repair of this front end (its folder and repairer can be set).
    VOBRepairRun &vobRepair() const { return *m_repair; }

    void setAllowAvchd(bool allow) { m_allowAvchd = allow; }
    bool allowAvchd() const { return m_allowAvchd; }

    // --- Imports ---------------------------------------------------------------------------------
    // files: paths (QString), or media-browser entries (maps with "urlString" and "displayName").
    void runSheet(int importType, const QVariantList &files) override;
    // The sheet's Cancel: stops the VOB repair while it runs, else this import's load.
    void cancelButtonClick();
    bool isRunning() const { return m_running; }
    int importType() const { return m_importType; }
    // The paths of the current import's sources.
    const QStringList &sourcePaths() const { return m_sourcePaths; }

    // Whether dragged paths (or media-browser entries) may be dropped for an import type.
    static bool isShouldAcceptDragWithType(int importType, const QVariantList &files);
    static bool isShouldAcceptDragWithType(int importType, const QStringList &paths);
    // The open panel an import type shows, or nullopt when the type loads given paths.
    static std::optional<MediaLoaderPresenter::OpenPanel> openPanelFor(int importType);
    // Shows the open panel of an import type through presenter and answers what was chosen: the
    // folder of the first chosen path is remembered as the type's start folder, and types 3, 4 and 16
    // come back as 2, 1 and 0. done gets the chosen paths (empty when the panel was cancelled or the
    // type has no panel) and the type to load them with. Tools that load by themselves use it too.
    static void runImportPanel(int importType, MediaLoaderPresenter &presenter,
                               std::function<void(const QStringList &chosen, int type)> done);
    // Where an import's sources come from, as the usage events name it (1 folder, 4 disc in a drive,
    // 5 DVD folder, 6 IFO file, 7 media browser, 8 disc image, 0 files) and the module it loads for
    // (1 burn list for types 10 and 11, else 0 converter). Looks at the first path only.
    static int loadSourceOf(const QStringList &paths, bool fromBrowser, const QStringList &discs);
    static int loadModuleOf(int importType);

    // The images of given paths (types 13 and 14): the files that are images, and the images directly
    // inside the folders, in name order (no deeper). It reads folders: keep it off the main thread.
    static QStringList imageFilesOf(const QStringList &paths);

    // --- The loader's questions --------------------------------------------------------------------
    void mediaLoaderDidStartLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    bool mediaLoaderShouldAnalysisWhenLoadDVD(ZQMediaLoader &loader) override;
    void mediaLoaderDidStartAnalysisDVD(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    void mediaLoaderDidStartLoadFile(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    std::optional<QString> mediaLoaderLoadPathForFile(ZQMediaLoader &loader, const QVariant &file,
                                                      const QVariantMap &loadingInfo) override;
    std::optional<QString> mediaLoaderMediaNameForFile(ZQMediaLoader &loader, const QVariant &file,
                                                       const QVariantMap &loadingInfo) override;
    bool mediaLoaderIsLoadingFailedForFile(ZQMediaLoader &loader, const QVariant &file,
                                           const IM_MediaItemList &loadedItems) override;
    std::optional<IM_MediaItemList> mediaLoaderItemsShouldLoadFromItems(ZQMediaLoader &loader,
                                                                        const IM_MediaItemList &items,
                                                                        const QVariantMap &loadingInfo) override;
    void mediaLoaderDidEndLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;

private:
    ZQMediaLoader &mediaLoader();
    ZQMediaLoader &imageLoader();

    // Both take their paths by value: the load replaces m_sourcePaths, which the caller's list
    // may be.
    void loadGivenPaths(int type, QStringList paths);
    // sourceOf answers loadSourceOf for the paths; it looks at the disk, so the two looks below call
    // it on their worker and send the import's start facts when they are back.
    void loadCommon(int type, const QStringList &paths, std::function<int()> sourceOf);
    void loadImages(int type, const QStringList &paths, std::function<int()> sourceOf);
    static void sendStartFacts(int source, int type, int count);
    void loadOneDisc(int type, const QStringList &paths);
    void loadOneItem(int type, const QStringList &paths);
    void startDiscLoad(int type, QString path);
    void loadImageAsIs(const QString &path);
    void startFileLoad(const QStringList &files);
    // Runs look on a worker (it may stop early once stop is set) and then, on the main thread, what it
    // answers, unless the import was cancelled or the front end is gone meanwhile. A look that takes
    // long shows the progress sheet.
    using Look = std::function<std::function<void()>(const std::atomic<bool> &stop)>;
    void lookOffMainThread(Look look);
    // Closes the progress sheet a long look opened (the loader's and the repair's open their own).
    void endLookSheet();

    // Ends the import with nothing, from the event loop.
    void refuse(const QString &why);
    void answer(const IM_MediaItemList &items, const QStringList &cancelled);
    void endSheet();
    void showMessage(const MediaLoaderPresenter::Message &message);
    void runDiscInfo(const QString &path, std::function<void(const QString &output)> done);

    void endWholeDisc(const QVariantMap &userInfo, const QStringList &cancelled);
    void endFiles(const QVariantMap &userInfo, const QStringList &cancelled);
    void sendFailureEvents(const QVariantList &failed) const;
    void reportFailures(const QVariantList &failed, const QVariantMap &reasons);
    QString displayNameOfPath(const QString &path) const;

    std::unique_ptr<MediaLoaderPresenter> m_presenter;
    std::unique_ptr<VOBRepairRun> m_repair;
    ZQMediaLoader *m_loader = nullptr;
    ZQMediaLoader *m_imageLoader = nullptr;
    ZQMediaLoader *m_requestLoader = nullptr; // the loader of the running request
    std::optional<ZQMediaLoader::RequestId> m_request;
    CameraFolders m_camera;
    DiscInfoRunner m_discInfo;
    std::function<QStringList()> m_discs;
    std::function<bool(const QString &)> m_canDecode;
    std::optional<QString> m_supportUrl;

    int m_importType = 0;
    QVariantList m_browserItems; // media-browser entries of the current import, for their names
    QStringList m_sourcePaths;
    bool m_allowAvchd = true;
    bool m_running = false;
    bool m_repairing = false;
    // Discs given among other paths open one after another once those have loaded; the items loaded
    // so far wait for them, and the owner hears one end with all of them.
    QStringList m_discsAfterFiles;
    IM_MediaItemList m_heldItems;
    QStringList m_heldCancelled;
    // The look at given paths under way on a worker (0: none), and how it is told to stop.
    quint64 m_look = 0;
    quint64 m_looks = 0;
    std::shared_ptr<std::atomic<bool>> m_lookStop;
    bool m_lookSheet = false;
    QObject m_context; // timers and late answers die with the front end
};
