#pragma once

#include "FSTabIndicator.h"
#include "FSTabView.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "ZQCustomTableView.h"
#include "ZQToolBar.h"

#include <QHeaderView>
#include <QStringList>

// The views gallery's clickable views, set up the way the gallery shows them, so that the look test
// measures what the gallery shows.

// A page toolbar item: its icon in the window sheet, a ring under the pointer, a marker when selected.
inline ZQToolBarItem *galleryToolbarItem(const QString &title, int tag, const char *normal, const char *selected)
{
    auto *item = new ZQToolBarItem(title);
    item->setLabel(title);
    item->setTag(tag);
    item->setImagePosition(5);
    item->setImage(UIManager::sliceNamedInWindow(QString::fromLatin1(normal)));
    item->setSelectedImage(UIManager::sliceNamedInWindow(QString::fromLatin1(selected)));
    item->setImageName(QStringLiteral("window"));
    item->setHoverSliceName(QStringLiteral("window-352_"));
    item->setDownSliceName(QStringLiteral("ToolbarItem_Selected"));
    // The selection shows in the icon and the marker; the label stays in the text colour, which reads
    // on the lit item where the accent itself falls short of 4.5:1.
    item->setLabelColor(ThemeColor::commonTextColor());
    item->setSelectedLabelColor(ThemeColor::commonTextColor());
    return item;
}

inline void setUpGalleryToolbar(ZQToolBar &bar)
{
    bar.setDirectionMode(1);
    bar.setItemSize(QSizeF(100, 68));
    bar.setItemSpace(4);
}

// Category tabs with their sliding indicator under them.
inline void setUpGalleryTabs(FSTabView &tabs, const QStringList &names)
{
    tabs.setBackgroundColor(ThemeColor::bannerGroundColor());
    tabs.setTitleColor(ThemeColor::commonTextColor());
    // The indicator marks the selected tab; its title keeps the text colour, readable on the banner.
    tabs.setTitleAlternateColor(ThemeColor::commonTextColor());
    for (const QString &name : names)
        tabs.addTabViewItem(FSTabViewItem::tabViewItemWithLabel(name, tabs.itemCount()));
    auto *indicator = new FSTabIndicator(tabs.itemCount(), 0);
    indicator->setColor(ThemeColor::slotColor());
    indicator->setIndicatorColor(ThemeColor::accentColor());
    tabs.setIndicatorHeight(2);
    tabs.setTabIndicator(indicator);
}

// A themed list with its header in the banner's colours.
inline void setUpGalleryTable(ZQCustomTableView &table)
{
    table.setHeaderViewHeight(30);
    table.setHeaderBackgroundColor(ThemeColor::bannerGroundColor());
    table.setHeaderTextColor(ThemeColor::commonTextColor());
    table.setHeaderDividerColor(ThemeColor::splitterLineColor());
    table.setHeaderTopLineColor(ThemeColor::splitterLineColor());
    table.setHeaderBottomLineColor(ThemeColor::splitterLineColor());
    table.setHeaderTextMarginLeft(8);
    table.verticalHeader()->setDefaultSectionSize(34);
    table.setFrameShape(QFrame::NoFrame);
}
