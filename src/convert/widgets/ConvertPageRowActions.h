#pragma once

#include "ConvertRowActionOpener.h"

#include <QPointer>

class MediaInfomationWinCtrl;
class QWidget;

// The windows the convert page opens for its rows: the compression dialog, the media-information
// window and the trim window; the player and the other editors answer "not available" until they exist.
class ConvertPageRowActions : public ConvertRowActionOpener
{
public:
    explicit ConvertPageRowActions(QWidget *page);

    std::optional<int> runCompressDialog(const IM_MediaItemPtr &item, QVariantMap &settings) override;
    // Runs the one information window of the page (made on first use, owned by the page) modally for
    // the item, centred on the main window.
    bool showMediaInformation(const IM_MediaItemPtr &item) override;
    // Runs the trim window modally on the item, centred on the main window: 0, 1 or 2.
    std::optional<int> runTrimWindow(const IM_MediaItemPtr &item, bool editList) override;

private:
    QPointer<QWidget> m_page;
    QPointer<MediaInfomationWinCtrl> m_infoWindow;
};
