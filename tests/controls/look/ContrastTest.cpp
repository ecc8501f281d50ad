// Renders the controls of the galleries in each of their states under both themes, finds the text
// pixels and what they sit on, and holds the text to 4.5:1 and each change of state to a visible
// change. The whole table is printed, worst cases first, so a failure shows where the look slipped.
// The views have a table of their own (tests/views), measured the same way.

#include "../CellTable.h"
#include "CMMenu.h"
#include "ContrastTable.h"
#include "CustomPopUpButton.h"
#include "DVDCapacityBar.h"
#include "EditMenuItem.h"
#include "HyperlinkTextField.h"
#include "MGCheckButton.h"
#include "MGComboBox.h"
#include "MGHandCurButton.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MGPopupButton.h"
#include "MGPullDownButton.h"
#include "MGTableViewCheckCell.h"
#include "MGTextField.h"
#include "MGTokenTextField.h"
#include "MiddleTextAndImageCell.h"
#include "MiddleTextField.h"
#include "SkinButton.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemePalette.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "UrlLabel.h"
#include "ZQTableViewTokenCell.h"
#include "ZQUrlLabel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

namespace {

using namespace ContrastTable;

// Presses without releasing, so that w is still held down when the shots are taken. pos is in w's
// own coordinates.
void pressOn(QWidget &w, QPoint pos)
{
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, pos);
}

// The makers here follow one order: create the control on the window, give it its text and
// geometry, show it, put it into the state, and take the shots last. The state has to be in place
// before the first shot, or its change would be measured as text. The host is already visible when
// a maker runs, so a child stays hidden without its own show(). The host owns the control and
// deletes it.
QList<Case> buttonCases()
{
    QList<Case> cases;
    // Focus is missing here because the plain push button is the one control measured with it.
    const auto all = {State::Normal, State::Hover, State::Pressed, State::Disabled};
    // These are the types for which a preset sets faces. type is captured by value, since the
    // makers run after this loop has ended.
    for (int type = 1; type <= 6; ++type) {
        addStates(cases, QStringLiteral("hover button type %1").arg(type), all, [type](QWidget &host, State s) {
            auto *b = new MGHoverButton(&host);
            b->setButtonDisplayType(type);
            b->setTitle(QStringLiteral("Convert"));
            b->setGeometry(10, 10, 96, 28);
            b->show();
            if (s == State::Hover)
                enter(*b);
            if (s == State::Pressed) {
                // The mode has to be set before the click: mouseClick also releases the button,
                // and the pressed look must outlast that until both shots are taken.
                b->setButtonType(1); // locks its pressed look on a click
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            }
            if (s == State::Disabled)
                b->setEnabled(false);
            // The state stays as it is while the title goes, so the face is the same in both shots
            // and what differs is the title.
            return twoShots(host, *b, [b] { b->setTitle(QString()); });
        });
    }
    for (int type : {2, 3}) {
        addStates(cases, QStringLiteral("message box button type %1").arg(type), all, [type](QWidget &host, State s) {
            auto *b = new SkinButton(&host);
            b->setButtonDisplayType(type);
            b->setTitle(QStringLiteral("Cancel"));
            b->setGeometry(10, 10, 96, 32);
            b->show();
            if (s == State::Hover)
                enter(*b);
            // setDown() holds the pressed look without a mouse event, so no release is pending and
            // no click is emitted.
            if (s == State::Pressed)
                b->setDown(true);
            if (s == State::Disabled)
                b->setEnabled(false);
            return twoShots(host, *b, [b] { b->setTitle(QString()); });
        });
    }
    addStates(cases, QStringLiteral("split pop-up"), {State::Normal, State::Hover, State::Pressed},
              [](QWidget &host, State s) {
                  auto *b = new MGPopupButton(&host);
                  b->setText(QStringLiteral("Add Files"));
                  b->setGeometry(10, 10, 120, 30);
                  b->show();
                  if (s == State::Hover)
                      enter(*b);
                  // The press lands halfway down the 30 pixel high button, near its left end.
                  if (s == State::Pressed)
                      pressOn(*b, QPoint(20, 15));
                  return twoShots(host, *b, [b] { b->setText(QString()); });
              });
    addStates(cases, QStringLiteral("check box with title"), all, [](QWidget &host, State s) {
        auto *b = new MGCheckButton(QStringLiteral("Don't ask me again"), &host);
        b->setTextColor(ThemeColor::commonTextColor());
        // The box is in both shots, so whatever it shows drops out of the difference and the title
        // alone is measured.
        b->setState(1);
        b->setGeometry(10, 10, 170, 20);
        b->show();
        if (s == State::Hover)
            enter(*b);
        if (s == State::Pressed)
            pressOn(*b, QPoint(8, 10));
        if (s == State::Disabled)
            b->setEnabled(false);
        return twoShots(host, *b, [b] { b->setText(QString()); });
    });
    addStates(cases, QStringLiteral("pull-down"), {State::Normal, State::Hover, State::Disabled},
              [](QWidget &host, State s) {
                  auto *b = new MGPullDownButton(&host);
                  // The button gets no title of its own: the menu's one item is the text it is
                  // given. The menu is a child of the button and goes with it.
                  auto *menu = new CMMenu(b);
                  menu->addItemWithTitle(QStringLiteral("MP4 Video"));
                  b->setCmmenu(menu);
                  b->setGeometry(10, 10, 150, 24);
                  b->show();
                  if (s == State::Hover)
                      enter(*b);
                  if (s == State::Disabled)
                      b->setEnabled(false);
                  // The title sits left of the arrow.
                  Shot shot;
                  shot.withText = grabIn(host, *b);
                  // The area is relative to the shot, not to the host: 120 by 18 pixels from (4,
                  // 3), which leaves 26 of the 150 pixels on the right for the arrow. Because it
                  // is not null, measureAll takes the commonest colour inside it as the background
                  // and does not look at withoutText.
                  shot.area = QRect(4, 3, 150 - 30, 24 - 6);
                  return shot;
              });
    addStates(cases, QStringLiteral("hand-cursor link button"), {State::Normal, State::Hover, State::Disabled},
              [](QWidget &host, State s) {
                  auto *b = new MGHandCurButton(QStringLiteral("Learn more"), &host);
                  b->setFlat(true);
                  b->setGeometry(10, 10, 110, 24);
                  b->show();
                  if (s == State::Hover)
                      enter(*b);
                  if (s == State::Disabled)
                      b->setEnabled(false);
                  return twoShots(host, *b, [b] { b->setText(QString()); });
              });
    addStates(cases, QStringLiteral("plain push button"),
              {State::Normal, State::Hover, State::Pressed, State::Focus, State::Disabled}, [](QWidget &host, State s) {
                  if (s == State::Hover) {
                      // Qt shows the style sheet's hover on a button under the pointer of a window that
                      // had the button when it first appeared: this one gets a window of its own.
                      QWidget window;
                      // Filled like the host that measureAll makes, so that the hovered button
                      // sits on the same background as in its other states.
                      window.setAutoFillBackground(true);
                      window.resize(130, 48);
                      auto *b = new QPushButton(QStringLiteral("Browse..."), &window);
                      b->setGeometry(10, 10, 110, 28);
                      window.show();
                      // A real mouse move is sent here in place of enter(), to a point halfway
                      // down the button.
                      QTest::mouseMove(b, QPoint(30, 14));
                      // Both shots have to be taken before the return, as window and its button
                      // are destroyed then. The Shot holds images, which outlive them.
                      return twoShots(window, *b, [b] { b->setText(QString()); });
                  }
                  auto *b = new QPushButton(QStringLiteral("Browse..."), &host);
                  b->setGeometry(10, 10, 110, 28);
                  b->show();
                  if (s == State::Pressed)
                      b->setDown(true);
                  if (s == State::Focus) {
                      // A widget receives the focus only in an active window, so the host is
                      // activated first. The tab reason makes it keyboard focus, the kind for
                      // which styles draw their focus mark.
                      host.activateWindow();
                      b->setFocus(Qt::TabFocusReason);
                  }
                  if (s == State::Disabled)
                      b->setEnabled(false);
                  return twoShots(host, *b, [b] { b->setText(QString()); });
              });
    return cases;
}

// These cases vary what is shown more than the state. Controls whose text can be emptied are
// measured by two shots, while the pop-ups and the capacity bar are measured inside an area.
// Several have a single rendering, so they are held to the text minimum and to no change of state.
QList<Case> fieldAndPopUpCases()
{
    QList<Case> cases;
    cases.append({QStringLiteral("combo box"), QStringLiteral("normal"), [](QWidget &host) {
                      auto *c = new MGComboBox(&host);
                      c->addItems({QStringLiteral("UTF-8"), QStringLiteral("ISO-8859-1")});
                      c->setGeometry(10, 10, 130, 24);
                      c->show();
                      // The first item added to an empty combo box becomes the current one, so
                      // blanking item 0 blanks what the closed box shows.
                      return twoShots(host, *c, [c] { c->setItemText(0, QString()); });
                  }});
    for (bool system : {false, true})
        cases.append({system ? QStringLiteral("system pop-up") : QStringLiteral("custom pop-up"),
                      QStringLiteral("normal"), [system](QWidget &host) {
                          auto *c = new CustomPopUpButton(&host);
                          c->setUseSystemDraw(system);
                          c->addItemWithTitle(QStringLiteral("Track 1"));
                          c->setGeometry(10, 10, 150, 26);
                          c->show();
                          Shot shot;
                          shot.withText = grabIn(host, *c);
                          // The area is 116 by 18 pixels from (4, 4); the 30 pixels right of it
                          // are left out. The same area serves both ways of drawing.
                          shot.area = QRect(4, 4, 150 - 34, 26 - 8);
                          return shot;
                      }});
    // The plain text field and the token field (its text is the tokens, comma-separated).
    using FieldMaker = QLineEdit *(*)(QWidget &);
    // Plain function pointers are enough because these lambdas capture nothing. Their return type
    // is written out so that two different classes come back as the common base.
    const std::pair<const char *, FieldMaker> fields[]
        = {{"text field", [](QWidget &host) -> QLineEdit * { return new MGTextField(&host); }},
           {"token field", [](QWidget &host) -> QLineEdit * {
                auto *f = new MGTokenTextField(&host);
                f->setStyle(1);
                return f;
            }}};
    // "text" is the state the disabled field is compared with, as there is no "normal" one; the
    // placeholder must be readable but need not stand out from it. makeField is captured through
    // an initialiser because C++17 does not let a lambda capture a structured binding directly.
    for (const auto &[control, makeField] : fields)
        for (const char *state : {"placeholder", "text", "disabled"})
            cases.append({QString::fromLatin1(control), QString::fromLatin1(state),
                          [state, makeField = makeField](QWidget &host) {
                              QLineEdit *f = makeField(host);
                              f->setPlaceholderText(QStringLiteral("File name"));
                              // Text and disabled cases must show the same string: the disabled
                              // check counts changes at the positions where the normal text was
                              // strong.
                              if (qstrcmp(state, "placeholder") != 0)
                                  f->setText(QStringLiteral("Holiday clip 01, Nina"));
                              if (qstrcmp(state, "disabled") == 0)
                                  f->setEnabled(false);
                              f->setGeometry(10, 10, 160, 26);
                              f->show();
                              // Both strings have to go. With the text alone removed, the
                              // placeholder would appear in the second shot and be measured as a
                              // difference.
                              return twoShots(host, *f, [f] {
                                  f->setText(QString());
                                  f->setPlaceholderText(QString());
                              });
                          }});
    cases.append({QStringLiteral("centred label"), QStringLiteral("normal"), [](QWidget &host) {
                      auto *f = new MiddleTextField(QStringLiteral("Centred"), &host);
                      f->setAlignment(Qt::AlignHCenter);
                      f->setTextColor(ThemeColor::commonTextColor());
                      f->setGeometry(10, 10, 90, 26);
                      f->show();
                      return twoShots(host, *f, [f] { f->setText(QString()); });
                  }});
    cases.append({QStringLiteral("plain label"), QStringLiteral("normal"), [](QWidget &host) {
                      auto *l = new QLabel(QStringLiteral("Output folder:"), &host);
                      l->setGeometry(10, 10, 120, 20);
                      l->show();
                      return twoShots(host, *l, [l] { l->setText(QString()); });
                  }});
    // Neither state name counts as a reference or as a change that must show, so both renderings
    // are held to the text minimum alone. The values lie on either side of the limit: 2.1e9 is
    // below 4.7e9 and 5.4e9 is above it.
    for (bool over : {false, true})
        cases.append({QStringLiteral("capacity bar"), over ? QStringLiteral("over") : QStringLiteral("within"),
                      [over](QWidget &host) {
                          auto *bar = new DVDCapacityBar(&host);
                          bar->setOverValue(4.7e9f);
                          bar->setValue(over ? 5.4e9f : 2.1e9f);
                          bar->setGeometry(10, 10, 240, 16);
                          bar->show();
                          // The label is at the bottom right; the bar has no text-free rendering.
                          Shot shot;
                          shot.withText = grabIn(host, *bar);
                          // The right 110 of the 240 pixels, x from 130 to 239, over the bar's
                          // full height.
                          shot.area = QRect(240 - 110, 0, 110, 16);
                          return shot;
                      }});
    return cases;
}

// The two labels are rendered with and without the pointer, and their hover has to be visibly
// different from the normal look. The rich text link has the normal state alone, so its text is
// measured and no change of state is.
QList<Case> linkCases()
{
    QList<Case> cases;
    addStates(cases, QStringLiteral("url label"), {State::Normal, State::Hover}, [](QWidget &host, State s) {
        auto *l = new UrlLabel(&host);
        l->setText(QStringLiteral("https://example.org/guide"));
        l->setGeometry(10, 10, 200, 16);
        l->show();
        if (s == State::Hover)
            enter(*l);
        return twoShots(host, *l, [l] { l->setText(QString()); });
    });
    addStates(cases, QStringLiteral("link label"), {State::Normal, State::Hover}, [](QWidget &host, State s) {
        auto *l = new ZQUrlLabel(&host, ControlOrigin::FromLayout);
        l->setText(QStringLiteral("Why did this download fail?"));
        l->resetAttributedString();
        l->setGeometry(10, 10, 220, 18);
        l->show();
        if (s == State::Hover) {
            // The label lights up when the pointer is over its text, not anywhere in it.
            enter(*l);
            // The enter event alone carries the point (4, 4); this move brings the pointer to the
            // middle of the label's height, over the start of the text.
            QTest::mouseMove(l, QPoint(30, 9));
        }
        return twoShots(host, *l, [l] { l->setText(QString()); });
    });
    cases.append({QStringLiteral("rich text link"), QStringLiteral("normal"), [](QWidget &host) {
                      auto *l = new HyperlinkTextField(&host);
                      l->setHtml(QStringLiteral("<a href=\"https://example.org/faq\">the questions</a>"));
                      l->setGeometry(10, 10, 200, 20);
                      l->show();
                      return twoShots(host, *l, [l] { l->setHtml(QString()); });
                  }});
    return cases;
}

// The rows of a table with the application's cells; the selected row shows the selection look.
Shot tableRow(QWidget &host, int column, bool selected)
{
    // The host owns the view, the view owns the model and the model owns its items, so the table
    // goes with the host.
    auto *view = new QTableView(&host);
    auto *model = new QStandardItemModel(2, 3, view);
    auto *check = new QStandardItem;
    check->setCheckable(true);
    model->setItem(0, 0, check);
    model->setItem(0, 1, new QStandardItem(QStringLiteral("MP4")));
    model->setItem(0, 2, new QStandardItem(QStringLiteral("Galaxy S9")));
    view->setModel(model);
    useCellColumns(*view);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setGeometry(10, 10, 280, 90);
    view->show();
    if (selected)
        view->selectRow(0);
    Shot shot;
    // visualRect() answers in viewport coordinates while grab() takes the view's own, hence the
    // shift. With a header 24 pixels high above the viewport, a cell at y = 0 is grabbed at y =
    // 24. The rectangle is computed once, so both shots cover the same pixels even after the data
    // has changed.
    const QRect cell = view->visualRect(model->index(0, column)).translated(view->viewport()->pos());
    // Pending events are handled first, so that the selection or the new data has reached the
    // screen before the cell is rendered.
    auto grabCell = [&] {
        QApplication::processEvents();
        return view->grab(cell).toImage();
    };
    shot.withText = grabCell();
    if (column == 1) // the token keeps its pill: only the text goes, drawn in the pill's own colour
        model->setData(model->index(0, 1), QBrush(ZQTableViewTokenCell::tagColor()), Qt::ForegroundRole);
    else
        model->setData(model->index(0, column), QString(), Qt::DisplayRole);
    shot.withoutText = grabCell();
    return shot;
}

// Covers table cells, menus and the message box. The state names matter beyond the printout:
// "selected", "hover" and "disabled" are compared with the "normal" case of the same control and
// must be visibly different from it.
QList<Case> listAndMenuCases()
{
    QList<Case> cases;
    for (bool selected : {false, true}) {
        const QString state = selected ? QStringLiteral("selected") : QStringLiteral("normal");
        cases.append({QStringLiteral("table token cell"), state,
                      [selected](QWidget &host) { return tableRow(host, 1, selected); }});
        cases.append({QStringLiteral("table text cell"), state,
                      [selected](QWidget &host) { return tableRow(host, 2, selected); }});
    }
    // The themed menu and a menu Qt draws from the palette alone: a plain row, the selected row and a
    // disabled one.
    for (bool themed : {true, false})
        for (const char *state : {"normal", "selected", "disabled"})
            cases.append({themed ? QStringLiteral("themed menu row") : QStringLiteral("plain menu row"),
                          QString::fromLatin1(state), [themed, state](QWidget &) {
                              // The menu is a window of its own, so the host goes unused. It lives
                              // until the maker returns, by which time the shot holds its own
                              // image.
                              auto menu = std::make_shared<QMenu>();
                              if (themed)
                                  menu->setStyleSheet(CMMenu::themeStyleSheet(13));
                              menu->addAction(QStringLiteral("Copy"));
                              QAction *row = menu->addAction(QStringLiteral("Paste as new item"));
                              menu->addAction(QStringLiteral("Delete"));
                              row->setEnabled(qstrcmp(state, "disabled") != 0);
                              // popup() returns at once, unlike exec(), so the row can be made
                              // active and rendered while the menu is open.
                              menu->popup(QPoint(0, 0));
                              if (qstrcmp(state, "selected") == 0)
                                  menu->setActiveAction(row);
                              QApplication::processEvents();
                              // Taking the text away would lay the menu out anew: the row is measured as it is.
                              const QRect r = menu->actionGeometry(row);
                              Shot shot;
                              shot.withText = menu->grab(r).toImage();
                              // The image starts at the row's corner, so the area does too, drawn
                              // in by 2 pixels on each side to keep the row's edge out: a row of
                              // 160 by 24 is measured over 156 by 20. In a selected row the
                              // commonest colour is expected to be the highlight.
                              shot.area = QRect(QPoint(0, 0), r.size()).adjusted(2, 2, -2, -2);
                              menu->hide();
                              return shot;
                          }});
    for (const char *state : {"normal", "hover", "disabled"})
        cases.append({QStringLiteral("drop menu row"), QString::fromLatin1(state), [state](QWidget &host) {
                          // The shared pointer owns the row, yet it needs the host as a parent to
                          // be rendered there.
                          std::shared_ptr<EditMenuItem> row = EditMenuItem::withTitle(QStringLiteral("Paste"));
                          row->setParent(&host);
                          row->setGeometry(10, 10, 170, 30);
                          row->setIsEnable(qstrcmp(state, "disabled") != 0);
                          // The hover look is set directly, without an enter event.
                          row->setHovered(qstrcmp(state, "hover") == 0);
                          row->show();
                          // Capturing row by reference holds because twoShots runs the lambda
                          // before it returns.
                          Shot shot = twoShots(host, *row, [&row] { row->setTitle(QString()); });
                          // A parent deletes its children, so the row is taken out of the host
                          // again and the shared pointer is left as its one owner.
                          row->setParent(nullptr);
                          return shot;
                      }});
    cases.append({QStringLiteral("message box text"), QStringLiteral("normal"), [](QWidget &) {
                      MGMessageBox box;
                      box.setMessage(QStringLiteral("The file could not be converted."));
                      box.show();
                      QApplication::processEvents();
                      Shot shot;
                      shot.withText = box.grab().toImage();
                      // The whole box is compared at equal positions, so its other parts have to
                      // stay in place when the message turns blank; a part that moved would be
                      // measured as text.
                      box.setMessage(QStringLiteral(" "));
                      QApplication::processEvents();
                      shot.withoutText = box.grab().toImage();
                      return shot;
                  }});
    return cases;
}

// The order of the lists does not affect the checks, but the control names do: a state is compared
// with the first reference result of the same name, so two different controls must not share one.
QList<Case> allCases()
{
    QList<Case> all = buttonCases();
    all += fieldAndPopUpCases();
    all += linkCases();
    all += listAndMenuCases();
    return all;
}

class Contrast : public ThemeFixture
{
};

TEST_P(Contrast, TextIsReadableInEveryStateAndStatesAreTellable)
{
    // The list is built and rendered in the test body, after SetUp has installed the theme, so
    // colours that makers read belong to that theme. The cases are measured together because a
    // change of state is judged between two results of one list.
    const QList<Result> results = measureAll(allCases(), themeName());
    printTable(results);
    expectReadableAndTellable(results);
}

// false runs the dark theme and true the light one; the name function turns them into the suffixes
// Dark and Light.
INSTANTIATE_TEST_SUITE_P(BothThemes, Contrast, ::testing::Values(false, true), themeParamName);

} // namespace
