/*
 * Opens the windows that a conversion row asks for and turns their results into return values. The
 * information, trim and edit windows are placed over the application's main window, or over the
 * page's window when there is none. With a null item, all but the compression dialog open nothing
 * and return false or an empty optional. The player is shared and outlives the page, so the play
 * lists given to it are owned here and withdrawn in the destructor.
 */
#include "ConvertPageRowActions.h"

#include "ConverteredViewCtrl.h"
#include "ConvertingViewCtrl.h"
#include "EffectWindowController.h"
#include "IM_MediaItemExtended.h"
#include "MediaInfomationWinCtrl.h"
#include "MediaItemViewCtr.h"
#include "MediaPlayerPathList.h"
#include "MediaPlayerWinCtrl.h"
#include "MetaDataInfoWndCtrlDelegate.h"
#include "NotificationCenter.h"
#include "ToolBoxSwitchViewRequest.h"
#include "TrimWindowController.h"
#include "VCompressWndCtrl.h"
#include "WidgetHelpers.h"

namespace {

// The Converting list as the player's play list: next and previous step through its rows, wrapping
// around; a list that went away ends the play list.
class ConvertingPlayList : public MediaPlayerListDelegate
{
public:
    explicit ConvertingPlayList(ConvertingViewCtrl &list)
        : m_list(&list)
    {
    }
    std::optional<IM_MediaItemPtr> nextMediaItem() override
    {
        // Once the list is gone this gives a filled optional holding a null item, which is a
        // different answer from an empty optional.
        return m_list ? m_list->nextMediaItem() : IM_MediaItemPtr();
    }
    std::optional<IM_MediaItemPtr> prevMediaItem() override
    {
        return m_list ? m_list->prevMediaItem() : IM_MediaItemPtr();
    }
    bool nextPlayItemEnabled() override { return m_list && m_list->nextPlayItemEnabled(); }

private:
    QPointer<ConvertingViewCtrl> m_list;
};

} // namespace

ConvertPageRowActions::ConvertPageRowActions(QWidget *page)
    : m_page(page)
{
}

ConvertPageRowActions::~ConvertPageRowActions()
{
    // The shared player outlives the page: it must not keep asking a list that is gone.
    if (MediaPlayerWinCtrl *player = MediaPlayerWinCtrl::sharedIfExists(); player && player->listDelegate()
        && (player->listDelegate() == m_convertedPlayList.get()
            || player->listDelegate() == m_convertingPlayList.get()))
        player->setListDelegate(nullptr);
}

void ConvertPageRowActions::installConvertingListPlayer(ConvertingViewCtrl &list)
{
    // Only makes the play list; playMediaItem hands it to the player. Until this has run,
    // playMediaItem passes a null delegate, so the player has no rows to step through.
    m_convertingPlayList = std::make_unique<ConvertingPlayList>(list);
}

bool ConvertPageRowActions::playMediaItem(const IM_MediaItemPtr &item)
{
    if (!item)
        return false;
    MediaPlayerWinCtrl &player = MediaPlayerWinCtrl::shared();
    // Set again for each item, because the shared player may still be stepping through another
    // play list, such as the one of the converted files.
    player.setListDelegate(m_convertingPlayList.get());
    player.setOriginVRMode(Extended::vrState(*item));
    player.setCastPlayBtnHidden(true);
    player.playMediaItemByMPlayer(item);
    player.setPlayItem(MediaPlayerItem::playItemWithFilePath(item->mediaPath()));
    return true;
}

void ConvertPageRowActions::installConvertedListPlayer(ConverteredViewCtrl &list)
{
    // The callbacks hold the list by reference, so the list has to stay alive for as long as the
    // player can ask for a next or previous file.
    m_convertedPlayList = std::make_unique<MediaPlayerPathList>(MediaPlayerPathList::Source {
        [&list] { return list.nextPlayItem(); }, [&list] { return list.previousItem(); },
        [&list] { return list.nextPlayItemEnabled(); },
        [](const QString &path) { return ConverteredViewCtrl::getExternalSubtitleWithFile(path); }});
    MediaPlayerPathList *playList = m_convertedPlayList.get();
    list.setPlayer([playList](const QString &filePath, const QStringList &externalSubtitles) {
        playList->play(filePath, externalSubtitles);
    });
}

std::optional<int> ConvertPageRowActions::runCompressDialog(const IM_MediaItemPtr &item, QVariantMap &settings)
{
    VCompressWndCtrl window(m_page ? m_page->window() : nullptr);
    window.setCompressParam(settings);
    const int answer = window.runModalWithMediaItem(item);
    // The map is both input and output: the dialog's values are copied back for answer 1 only, and
    // after any other answer the caller still has its old settings.
    if (answer == 1)
        settings = window.compressParam();
    return answer;
}

bool ConvertPageRowActions::showMediaInformation(const IM_MediaItemPtr &item)
{
    if (!item || !m_page)
        return false;
    // The page is the parent and deletes the window. Should the window go earlier, the guarded
    // pointer turns null and the next call makes a new one.
    if (!m_infoWindow)
        m_infoWindow = new MediaInfomationWinCtrl(m_page);
    const QWidget *mainWindow = WidgetHelpers::applicationMainWindow();
    if (!mainWindow && m_page)
        mainWindow = m_page->window();
    m_infoWindow->runModalWithMediaItem(item, mainWindow ? mainWindow->frameGeometry() : QRect());
    return true;
}

std::optional<int> ConvertPageRowActions::runTrimWindow(const IM_MediaItemPtr &item, bool editList)
{
    if (!item)
        return std::nullopt;
    const QWidget *mainWindow = WidgetHelpers::applicationMainWindow();
    if (!mainWindow && m_page)
        mainWindow = m_page->window();
    // A fresh window for each call, gone on return. The rectangle passed below is empty only when
    // neither a main window nor the page is left.
    TrimWindowController window(m_page ? m_page->window() : nullptr);
    return window.runModalWithMediaItem(item, mainWindow ? mainWindow->frameGeometry() : QRect(), editList);
}

namespace {
// The row shows the picture the editor gives it (and gets its own back when the editing is cancelled).
class RowMetaDataDelegate : public MetaDataInfoWndCtrlDelegate
{
public:
    explicit RowMetaDataDelegate(MediaItemViewCtr &row)
        : m_row(row)
    {
    }
    bool wantsPicture() const override { return true; }
    void metaDataInfoCtrlId3PictureDidChanged(const QImage &picture) override
    {
        m_row.metaDataInfoCtrlId3PictureDidChanged(picture);
    }
    void metaDataInfoCtrlDidKeep(const QString &name) override { m_keptName = name; }
    QString keptName() const { return m_keptName; }

private:
    MediaItemViewCtr &m_row;
    QString m_keptName;
};
} // namespace

std::optional<QString> ConvertPageRowActions::openMetadataEditor(MediaItemViewCtr &row)
{
    if (!row.mediaItem())
        return std::nullopt;
    // The Toolbox page owns the editor; the request waits until the editor has closed.
    RowMetaDataDelegate delegate(row);
    namespace R = ToolBoxSwitchViewRequest;
    const QVariantMap request {{R::kToolbarItemTypeKey, R::kFixVideoMetadata},
                               {R::kMediaItemKey, QVariant::fromValue(row.mediaItem())},
                               {R::kOriginImageKey, row.mediaItem()->thumbnailPath()},
                               {R::kSyncKey, true}};
    // The delegate is passed by address and lives in this stack frame, so nobody may keep that
    // address once this call has returned.
    NotificationCenter::defaultCenter().postNameOnMainThread(R::kNotification, &delegate, request, true);
    // An empty name: the editor was cancelled (or never shown), so the row keeps its name.
    return delegate.keptName();
}

std::optional<IM_MediaItemList> ConvertPageRowActions::runEffectWindow(int windowType, const IM_MediaItemPtr &item,
                                                                       const IM_MediaItemList &editableItems,
                                                                       bool editList)
{
    if (!item)
        return std::nullopt;
    const QWidget *mainWindow = WidgetHelpers::applicationMainWindow();
    if (!mainWindow && m_page)
        mainWindow = m_page->window();
    EffectWindowController window(windowType, m_page ? m_page->window() : nullptr);
    // The window needs a list even for a single item: with no editable items it gets a list of
    // one, the item itself.
    window.resetMediaItemArray(editableItems.isEmpty() ? IM_MediaItemList {item} : editableItems);
    window.runModalWithMediaItem(item, windowType, mainWindow ? mainWindow->frameGeometry() : QRect(), editList);
    // The result of the modal run is not looked at, so the caller gets the window's list however
    // the window was closed.
    return window.changedMediaItemArray();
}
