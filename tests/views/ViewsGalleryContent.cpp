/*
 * Fills a window handed in by the caller with sample toolbar items, tabs, a table and a panel of
 * progress views, all at fixed positions. Each view is a child of that window or of a view inside
 * it, so Qt deletes them with it. Colours are read from the theme while building, so the theme has
 * to be set first, as the gallery's main does. The returned pointers let the caller reach some of
 * the views afterwards.
 */
#include "ViewsGalleryContent.h"

#include "BackgroundView.h"
#include "FSTabIndicator.h"
#include "FSTabView.h"
#include "GalleryViews.h"
#include "MAAttachedWindow.h"
#include "QualityLevelView.h"
#include "TableViewCheckCell.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "ThinProgressView.h"
#include "UIManager.h"
#include "YRKSpinningIndicator.h"
#include "ZQCustomTableHeaderView.h"
#include "ZQCustomTableView.h"
#include "ZQToolBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>

namespace ViewsGalleryContent {

Parts build(BackgroundView &window)
{
    window.setWindowTitle(QStringLiteral("Views"));
    // With a 40-point margin on every side this fills the 840 by 580 area that the gallery's
    // screenshot grabs, so a larger window needs a larger grab.
    window.setGeometry(40, 40, 760, 500);

    // The page toolbar across the top.
    auto *titleBar = new BackgroundView(&window);
    titleBar->setGeometry(0, 0, 760, 76);
    titleBar->setBackgroundColor(ThemeColor::titleBarColor());
    titleBar->setBottomLineColorDisplay(ThemeColor::splitterLineColor(), false);
    auto *bar = new ZQToolBar(titleBar);
    bar->setGeometry(170, 4, 420, 68);
    setUpGalleryToolbar(*bar);
    bar->addItem(galleryToolbarItem(QStringLiteral("Convert"), 0, "window-142_", "window-146_"));
    auto *download = galleryToolbarItem(QStringLiteral("Download"), 1, "window-148_", "window-152_");
    download->setNewOrHot(true);
    bar->addItem(download);
    bar->addItem(galleryToolbarItem(QStringLiteral("Transfer"), 3, "window-154_", "window-157_"));
    bar->addItem(galleryToolbarItem(QStringLiteral("Toolbox"), 4, "window-165_", "window-169_"));
    // Selected by tag, so the item carrying tag 0 must have been added before.
    bar->selectItemWithTag(0);

    // Category tabs with their sliding indicator.
    auto *tabs = new FSTabView(&window);
    tabs->setGeometry(20, 92, 480, 32);
    setUpGalleryTabs(*tabs,
                     {QStringLiteral("Recent"), QStringLiteral("Video"), QStringLiteral("Audio"),
                      QStringLiteral("Device"), QStringLiteral("Web")});
    tabs->selectItemWithTag(1);

    // A themed list with a header, a selected row, the playing row and check boxes.
    auto *model = new QStandardItemModel(&window);
    model->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Name"), QStringLiteral("Duration"), QStringLiteral("Size")});
    // The check box column has a blank title, so the tooltip is what names it.
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Select all"), Qt::ToolTipRole);
    const char *rows[][3] = {{"Holiday clip.mp4", "00:02:14", "48.2 MB"},
                             {"Interview.mov", "00:31:05", "1.21 GB"},
                             {"Concert (live).mkv", "01:12:40", "3.40 GB"},
                             {"Voice memo.m4a", "00:00:48", "612 KB"},
                             {"Screen recording.webm", "00:05:12", "96.4 MB"}};
    for (const auto &row : rows) {
        auto *check = new QStandardItem;
        check->setCheckable(true);
        // rowCount() is read before the row is appended, so it equals the index of the row being
        // made. Only row 1, the interview, starts unchecked.
        check->setCheckState(model->rowCount() == 1 ? Qt::Unchecked : Qt::Checked);
        model->appendRow({check, new QStandardItem(QString::fromLatin1(row[0])),
                          new QStandardItem(QString::fromLatin1(row[1])),
                          new QStandardItem(QString::fromLatin1(row[2]))});
    }
    auto *table = new ZQCustomTableView(&window);
    table->setGeometry(20, 136, 480, 240);
    table->setModel(model);
    // The view doesn't take ownership of a delegate, so the table is passed as its parent to have
    // it deleted.
    table->setItemDelegateForColumn(0, new TableViewCheckCell(table));
    setUpGalleryTable(*table);
    // The header has sections only once the model is set; before that, these widths would be
    // ignored.
    table->horizontalHeader()->resizeSection(0, 36);
    table->horizontalHeader()->resizeSection(1, 220);
    table->horizontalHeader()->resizeSection(2, 100);
    table->selectRow(1);
    // A different row from the selected one, so that both looks can be seen.
    table->setPlayIndex(2);

    // Work in progress: a spinner, a pie, a thin progress bar and a level bar.
    auto *panel = new BackgroundView(&window);
    panel->setGeometry(520, 92, 220, 284);
    panel->setBackgroundColor(ThemeColor::boxContentColor());
    panel->setBoundsToMask(15);
    panel->setCornerRadius(8);
    auto *caption = new QLabel(QStringLiteral("Analysing 2 links..."), panel);
    // The colour is resolved once and written into the style sheet as text, so this label won't
    // follow a later theme change.
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColor::commonTextColor().resolvedThemeColor().name()));
    caption->setGeometry(20, 96, 180, 20);
    caption->setAlignment(Qt::AlignCenter);
    auto *spinner = new YRKSpinningIndicator(panel);
    // Positions are relative to the 220-wide panel: 86 + 24 = 110 is its middle, as is 96 + 14 for
    // the pie.
    spinner->setGeometry(86, 30, 48, 48);
    spinner->setColor(ThemeColor::commonTextColor());
    spinner->startAnimation();
    auto *pie = new YRKSpinningIndicator(panel);
    pie->setGeometry(96, 136, 28, 28);
    pie->setColor(ThemeColor::color_7B4DBC());
    // The same class serves as the pie when given a value and not started. It counts to 100 here,
    // while the thin bar takes a fraction, so 62 and 0.62 match.
    pie->setCurrentValue(62);
    auto *progress = new ThinProgressView(panel);
    progress->setGeometry(20, 190, 180, 4);
    progress->setProgress(0.62);
    auto *level = new QualityLevelView(panel);
    level->setGeometry(20, 220, 180, 14);
    level->setTotalMediaVolumePerTotalDiscVolume(0.8);

    // The order must match the members of Parts. The window still owns these views, so the
    // pointers are valid only as long as it lives.
    return {bar, download, tabs, table};
}

} // namespace ViewsGalleryContent
