// The clickable views of the views gallery (toolbar items, tabs, table rows, the table header) in each
// of their states under both themes, measured like the controls: text at 4.5:1, and every state a user
// brings about visible against the normal one.

#include "ContrastTable.h"
#include "GalleryViews.h"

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
    setUpGalleryToolbar(*bar);
    bar->addItem(galleryToolbarItem(QStringLiteral("Convert"), 0, "window-142_", "window-146_"));
    ZQToolBarItem *item = galleryToolbarItem(QStringLiteral("Download"), 1, "window-148_", "window-152_");
    bar->addItem(item);
    bar->show();
    bar->selectItemWithTag(state == ToolbarState::Selected ? 1 : 0);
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
    setUpGalleryTabs(*tabs, {QStringLiteral("Recent"), QStringLiteral("Video"), QStringLiteral("Audio")});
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
        model->appendRow(
            {new QStandardItem(QString::fromLatin1(name)), new QStandardItem(QString::fromLatin1(duration))});
    auto *view = new ZQCustomTableView(&host);
    view->setGeometry(0, 0, 300, 120);
    view->setModel(model);
    setUpGalleryTable(*view);
    view->horizontalHeader()->resizeSection(0, 180);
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
    // A header shows the pointer and the press only where a click on a title does something (a sortable
    // list); the gallery's list is not sorted by a click, so this one is made clickable.
    header->setSectionsClickable(true);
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
    for (const auto &[state, name] : {std::pair {ToolbarState::Normal, "normal"},
                                      {ToolbarState::Hover, "hover"},
                                      {ToolbarState::Pressed, "pressed"},
                                      {ToolbarState::Selected, "selected"}})
        cases.append({QStringLiteral("toolbar item"), QString::fromLatin1(name),
                      [state = state](QWidget &host) { return toolbarItem(host, state); }});
    for (bool selected : {false, true})
        cases.append({QStringLiteral("tab"), selected ? QStringLiteral("selected") : QStringLiteral("normal"),
                      [selected](QWidget &host) { return tab(host, selected); }});
    for (const auto &[state, name] :
         {std::pair {RowState::Normal, "normal"}, {RowState::Hover, "hover"}, {RowState::Selected, "selected"}})
        cases.append({QStringLiteral("table row"), QString::fromLatin1(name),
                      [state = state](QWidget &host) { return tableRow(host, state); }});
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
