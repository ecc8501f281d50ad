// The clickable views of the views gallery (toolbar items, tabs, table rows, the table header) in each
// of their states under both themes, measured like the controls: text at 4.5:1, and every state a user
// brings about visible against the normal one.

#include "ContrastTable.h"
#include "FSTabIndicator.h"
#include "FSTabView.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "ZQCustomTableView.h"
#include "ZQToolBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace ContrastTable;

void moveTo(QWidget &w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

QImage grabRect(QWidget &w, const QRect &r)
{
    QApplication::processEvents();
    return w.grab(r).toImage();
}

enum class ToolbarState { Normal, Hover, Pressed, Selected };

// A bar like the page toolbar: the item measured is "Download", the first item is the selected one.
Shot toolbarItem(QWidget &host, ToolbarState state)
{
    auto *bar = new ZQToolBar(&host);
    bar->setGeometry(0, 0, 260, 68);
    bar->setDirectionMode(1);
    bar->setItemSize(QSizeF(100, 68));
    bar->setItemSpace(4);
    QList<ZQToolBarItem *> items;
    for (const auto &[title, tag, normal, selected] :
         {std::tuple {"Convert", 0, "window-142_", "window-146_"}, {"Download", 1, "window-148_", "window-152_"}}) {
        auto *item = new ZQToolBarItem(QString::fromLatin1(title));
        item->setLabel(QString::fromLatin1(title));
        item->setTag(tag);
        item->setImagePosition(5);
        item->setImage(UIManager::sliceNamedInWindow(QString::fromLatin1(normal)));
        item->setSelectedImage(UIManager::sliceNamedInWindow(QString::fromLatin1(selected)));
        item->setImageName(QStringLiteral("window"));
        item->setHoverSliceName(QStringLiteral("window-352_"));
        item->setDownSliceName(QStringLiteral("ToolbarItem_Selected"));
        item->setLabelColor(ThemeColor::commonTextColor());
        item->setSelectedLabelColor(ThemeColor::toolbarSelectedColor());
        bar->addItem(item);
        items << item;
    }
    bar->show();
    bar->selectItemWithTag(state == ToolbarState::Selected ? 1 : 0);
    ZQToolBarItem *item = items.at(1);
    item->setMouseOver(state == ToolbarState::Hover);
    item->setMouseDown(state == ToolbarState::Pressed);
    bar->update();
    QApplication::processEvents();
    const QRect frame = bar->getItemFrame(item).toAlignedRect();
    Shot shot;
    shot.withText = grabRect(*bar, frame);
    // A clear label keeps the layout: only the text goes.
    item->setLabelColor(Qt::transparent);
    item->setSelectedLabelColor(Qt::transparent);
    bar->update();
    shot.withoutText = grabRect(*bar, frame);
    return shot;
}

// Category tabs with their sliding indicator; the tab measured is "Video", with the indicator under it.
Shot tab(QWidget &host, bool selected)
{
    auto *tabs = new FSTabView(&host);
    tabs->setGeometry(0, 0, 300, 32);
    tabs->setBackgroundColor(ThemeColor::bannerGroundColor());
    tabs->setTitleColor(ThemeColor::commonTextColor());
    tabs->setTitleAlternateColor(ThemeColor::accentColor());
    for (const char *name : {"Recent", "Video", "Audio"})
        tabs->addTabViewItem(FSTabViewItem::tabViewItemWithLabel(QString::fromLatin1(name), tabs->itemCount()));
    auto *indicator = new FSTabIndicator(tabs->itemCount(), 0);
    indicator->setColor(ThemeColor::slotColor());
    indicator->setIndicatorColor(ThemeColor::accentColor());
    tabs->setIndicatorHeight(2);
    tabs->setTabIndicator(indicator);
    tabs->show();
    tabs->selectItem(tabs->itemAt(selected ? 1 : 0), false);
    QApplication::processEvents();
    const QRectF r = tabs->itemAt(1)->tabRect();
    const QRect column(int(r.x()), 0, int(r.width()), tabs->height());
    Shot shot;
    shot.withText = grabRect(*tabs, column);
    tabs->setTitleColor(Qt::transparent);
    tabs->setTitleAlternateColor(Qt::transparent);
    tabs->update();
    shot.withoutText = grabRect(*tabs, column);
    return shot;
}

struct TableSetUp
{
    ZQCustomTableView *table;
    QStandardItemModel *model;
};

// A themed list like the gallery's, with a header; row 0 is the selected one unless the measured row is.
TableSetUp table(QWidget &host)
{
    auto *model = new QStandardItemModel(&host);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Duration")});
    for (const auto &[name, duration] :
         {std::pair {"Holiday clip.mp4", "00:02:14"}, {"Interview.mov", "00:31:05"}, {"Voice memo.m4a", "00:00:48"}})
        model->appendRow({new QStandardItem(QString::fromLatin1(name)), new QStandardItem(QString::fromLatin1(duration))});
    auto *view = new ZQCustomTableView(&host);
    view->setGeometry(0, 0, 300, 120);
    view->setModel(model);
    view->setHeaderViewHeight(26);
    view->setHeaderBackgroundColor(ThemeColor::bannerGroundColor());
    view->setHeaderTextColor(ThemeColor::commonTextColor());
    view->setHeaderDividerColor(ThemeColor::splitterLineColor());
    view->setHeaderTextMarginLeft(8);
    view->verticalHeader()->setDefaultSectionSize(28);
    view->horizontalHeader()->resizeSection(0, 180);
    view->setFrameShape(QFrame::NoFrame);
    view->show();
    return {view, model};
}

enum class RowState { Normal, Hover, Selected };

Shot tableRow(QWidget &host, RowState state)
{
    const auto [view, model] = table(host);
    view->selectRow(state == RowState::Selected ? 1 : 0);
    const QRect row = view->visualRect(model->index(1, 0)).united(view->visualRect(model->index(1, 1)));
    if (state == RowState::Hover)
        moveTo(*view->viewport(), row.center());
    const QRect inView = row.translated(view->viewport()->pos());
    Shot shot;
    shot.withText = grabRect(*view, inView);
    for (int column : {0, 1})
        model->setData(model->index(1, column), QString(), Qt::DisplayRole);
    shot.withoutText = grabRect(*view, inView);
    return shot;
}

Shot headerSection(QWidget &host, State state)
{
    const auto [view, model] = table(host);
    QHeaderView *header = view->horizontalHeader();
    const QRect section(header->sectionViewportPosition(1), 0, header->sectionSize(1), header->height());
    if (state == State::Hover)
        moveTo(*header->viewport(), section.center());
    if (state == State::Pressed)
        QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, section.center());
    Shot shot;
    shot.withText = grabRect(*header, section);
    model->setHeaderData(1, Qt::Horizontal, QString());
    shot.withoutText = grabRect(*header, section);
    return shot;
}

QList<Case> viewCases()
{
    QList<Case> cases;
    for (const auto &[state, name] : {std::pair {ToolbarState::Normal, "normal"}, {ToolbarState::Hover, "hover"},
                                      {ToolbarState::Pressed, "pressed"}, {ToolbarState::Selected, "selected"}})
        cases.append({QStringLiteral("toolbar item"), QString::fromLatin1(name),
                      [state](QWidget &host) { return toolbarItem(host, state); }});
    for (bool selected : {false, true})
        cases.append({QStringLiteral("tab"), selected ? QStringLiteral("selected") : QStringLiteral("normal"),
                      [selected](QWidget &host) { return tab(host, selected); }});
    for (const auto &[state, name] :
         {std::pair {RowState::Normal, "normal"}, {RowState::Hover, "hover"}, {RowState::Selected, "selected"}})
        cases.append({QStringLiteral("table row"), QString::fromLatin1(name),
                      [state](QWidget &host) { return tableRow(host, state); }});
    addStates(cases, QStringLiteral("table header"), {State::Normal, State::Hover, State::Pressed}, headerSection);
    return cases;
}

class ViewsContrast : public ThemeFixture
{
};

TEST_P(ViewsContrast, TextIsReadableInEveryStateAndStatesAreTellable)
{
    const QList<Result> results = measureAll(viewCases(), themeName());
    printTable(results);
    expectReadableAndTellable(results);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ViewsContrast, ::testing::Values(false, true), themeParamName);

} // namespace
