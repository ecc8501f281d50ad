#pragma once

#include "ConvertRowActionOpener.h"

#include <QPointer>

#include <memory>

class MediaPlayerListDelegate;
class MediaPlayerPathList;
class ConverteredViewCtrl;
class ConvertingViewCtrl;
class MediaInfomationWinCtrl;
class QWidget;

// The windows the convert page opens for its rows: the compression dialog, the media-information
// window, the player, the trim window, the video editor and the metadata editor.
class ConvertPageRowActions : public ConvertRowActionOpener
{
public:
    explicit ConvertPageRowActions(QWidget *page);
    ~ConvertPageRowActions() override;

    std::optional<int> runCompressDialog(const IM_MediaItemPtr &item, QVariantMap &settings) override;
    // Runs the one information window of the page (made on first use, owned by the page) modally for
    // the item, centred on the main window.
    bool showMediaInformation(const IM_MediaItemPtr &item) override;
    // Plays the item in the shared player window, with the Converting list as its play list once
    // installConvertingListPlayer has been called (next and previous step through the list's rows).
    bool playMediaItem(const IM_MediaItemPtr &item) override;
    void installConvertingListPlayer(ConvertingViewCtrl &list);
    // Makes the converted list play its files in the shared player window, next and previous walking
    // the list.
    void installConvertedListPlayer(ConverteredViewCtrl &list);
    // Runs the trim window modally on the item, centred on the main window: 0, 1 or 2.
    std::optional<int> runTrimWindow(const IM_MediaItemPtr &item, bool editList) override;
    // Runs the toolbox's metadata editor on the row's item, modally; the row hears of its picture.
    std::optional<QString> openMetadataEditor(MediaItemViewCtr &row) override;
    // Runs the edit window modally on the item, centred on the main window; the other items are the
    // list its previous and next buttons go through.
    std::optional<IM_MediaItemList> runEffectWindow(int windowType, const IM_MediaItemPtr &item,
                                                    const IM_MediaItemList &editableItems, bool editList) override;

private:
    QPointer<QWidget> m_page;
    QPointer<MediaInfomationWinCtrl> m_infoWindow;
    std::unique_ptr<MediaPlayerPathList> m_convertedPlayList;
    std::unique_ptr<MediaPlayerListDelegate> m_convertingPlayList;
};
