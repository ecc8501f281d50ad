#pragma once

#include "ConvertRowActionOpener.h"

#include <QPointer>

class MediaInfomationWinCtrl;
class QWidget;

// The windows the convert page opens for its rows: the compression dialog and the media-information
// window now; the player and the editors answer "not available" until they exist.
class ConvertPageRowActions : public ConvertRowActionOpener
{
public:
    explicit ConvertPageRowActions(QWidget *page);

    std::optional<int> runCompressDialog(const IM_MediaItemPtr &item, QVariantMap &settings) override;
    // Runs the one information window of the page (made on first use, owned by the page) modally for
    // the item, centred on the main window.
    bool showMediaInformation(const IM_MediaItemPtr &item) override;
    // Runs the toolbox's metadata editor on the row's item, modally; the row hears of its picture.
    bool openMetadataEditor(MediaItemViewCtr &row) override;

private:
    QPointer<QWidget> m_page;
    QPointer<MediaInfomationWinCtrl> m_infoWindow;
};
