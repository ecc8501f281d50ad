#include "ConvertPageRowActions.h"

#include "VCompressWndCtrl.h"

ConvertPageRowActions::ConvertPageRowActions(QWidget *page)
    : m_page(page)
{
}

std::optional<int> ConvertPageRowActions::runCompressDialog(const IM_MediaItemPtr &item, QVariantMap &settings)
{
    VCompressWndCtrl window(m_page ? m_page->window() : nullptr);
    window.setCompressParam(settings);
    const int answer = window.runModalWithMediaItem(item);
    if (answer == 1)
        settings = window.compressParam();
    return answer;
}
