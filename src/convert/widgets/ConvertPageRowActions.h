#pragma once

#include "ConvertRowActionOpener.h"

#include <QPointer>

class MediaInfomationWinCtrl;
class QWidget;

// The windows the convert page opens for its rows: the compression dialog, the media-information
// window and the video editor now; the player and the trim window answer "not available" until they
// exist.
class ConvertPageRowActions : public ConvertRowActionOpener
{
public:
    explicit ConvertPageRowActions(QWidget *page);

    std::optional<int> runCompressDialog(const IM_MediaItemPtr &item, QVariantMap &settings) override;
    // Runs the one information window of the page (made on first use, owned by the page) modally for
    // the item, centred on the main window.
    bool showMediaInformation(const IM_MediaItemPtr &item) override;
    // Runs the edit window modally on the item, centred on the main window; the other items are the
    // list its previous and next buttons go through.
    std::optional<IM_MediaItemList> runEffectWindow(int windowType, const IM_MediaItemPtr &item,
                                                    const IM_MediaItemList &editableItems, bool editList) override;

private:
    QPointer<QWidget> m_page;
    QPointer<MediaInfomationWinCtrl> m_infoWindow;
};
