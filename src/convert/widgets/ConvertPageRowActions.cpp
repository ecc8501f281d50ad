#include "ConvertPageRowActions.h"

#include "EffectWindowController.h"
#include "MediaInfomationWinCtrl.h"
#include "VCompressWndCtrl.h"
#include "WidgetHelpers.h"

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

bool ConvertPageRowActions::showMediaInformation(const IM_MediaItemPtr &item)
{
    if (!item || !m_page)
        return false;
    if (!m_infoWindow)
        m_infoWindow = new MediaInfomationWinCtrl(m_page);
    const QWidget *mainWindow = WidgetHelpers::applicationMainWindow();
    if (!mainWindow && m_page)
        mainWindow = m_page->window();
    m_infoWindow->runModalWithMediaItem(item, mainWindow ? mainWindow->frameGeometry() : QRect());
    return true;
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
    window.resetMediaItemArray(editableItems.isEmpty() ? IM_MediaItemList {item} : editableItems);
    window.runModalWithMediaItem(item, windowType, mainWindow ? mainWindow->frameGeometry() : QRect(), editList);
    return window.changedMediaItemArray();
}
