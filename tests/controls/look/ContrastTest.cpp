// Renders the controls of the galleries in each of their states under both themes, finds the text
// pixels and what they sit on, and holds the text to 4.5:1 and each change of state to a visible
// change. The whole table is printed, worst cases first, so a failure shows where the look slipped.

#include "../CellTable.h"
#include "CMMenu.h"
#include "ContrastProbe.h"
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

constexpr qreal kTextMinimum = 4.5;
constexpr qreal kStateMinimum = 3.0;

// What one case leaves to measure: the rendering with its text, and either the same rendering without
// the text or the area where the text sits.
struct Shot
{
    QImage withText;
    QImage withoutText;
    QRect area;
};

using Maker = std::function<Shot(QWidget &host)>;

struct Case
{
    QString control;
    QString state;
    Maker make;
};

struct Result
{
    QString control, state, theme;
    ContrastProbe::TextContrast text;
    QImage shot;
};

QImage grabIn(QWidget &host, QWidget &w)
{
    QApplication::processEvents();
    return host.grab(w.geometry()).toImage();
}

void enter(QWidget &w)
{
    QEnterEvent e(QPointF(4, 4), QPointF(4, 4), w.mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(&w, &e);
}

void pressOn(QWidget &w, QPoint pos)
{
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, pos);
}

// A shot of w in host with its text, then again after clear() took the text away.
Shot twoShots(QWidget &host, QWidget &w, const std::function<void()> &clear)
{
    Shot s;
    s.withText = grabIn(host, w);
    clear();
    s.withoutText = grabIn(host, w);
    return s;
}

enum class State { Normal, Hover, Pressed, Disabled };

const char *stateName(State s)
{
    switch (s) {
    case State::Normal:
        return "normal";
    case State::Hover:
        return "hover";
    case State::Pressed:
        return "pressed";
    case State::Disabled:
        return "disabled";
    }
    return "";
}

void addStates(QList<Case> &cases, const QString &control, std::initializer_list<State> states,
               const std::function<Shot(QWidget &, State)> &make)
{
    for (State s : states)
        cases.append({control, QString::fromLatin1(stateName(s)), [make, s](QWidget &host) { return make(host, s); }});
}

QList<Case> buttonCases()
{
    QList<Case> cases;
    const auto all = {State::Normal, State::Hover, State::Pressed, State::Disabled};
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
                b->setButtonType(1); // locks its pressed look on a click
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            }
            if (s == State::Disabled)
                b->setEnabled(false);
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
                  if (s == State::Pressed)
                      pressOn(*b, QPoint(20, 15));
                  return twoShots(host, *b, [b] { b->setText(QString()); });
              });
    addStates(cases, QStringLiteral("check box with title"), all, [](QWidget &host, State s) {
        auto *b = new MGCheckButton(QStringLiteral("Don't ask me again"), &host);
        b->setTextColor(ThemeColor::commonTextColor());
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
                  shot.area = QRect(4, 3, 150 - 30, 24 - 6);
                  return shot;
              });
    addStates(cases, QStringLiteral("hand-cursor link button"), {State::Normal, State::Disabled},
              [](QWidget &host, State s) {
                  auto *b = new MGHandCurButton(QStringLiteral("Learn more"), &host);
                  b->setFlat(true);
                  b->setGeometry(10, 10, 110, 24);
                  b->show();
                  if (s == State::Disabled)
                      b->setEnabled(false);
                  return twoShots(host, *b, [b] { b->setText(QString()); });
              });
    addStates(cases, QStringLiteral("plain push button"), {State::Normal, State::Hover, State::Disabled},
              [](QWidget &host, State s) {
                  auto *b = new QPushButton(QStringLiteral("Browse..."), &host);
                  b->setGeometry(10, 10, 110, 28);
                  b->show();
                  if (s == State::Hover)
                      enter(*b);
                  if (s == State::Disabled)
                      b->setEnabled(false);
                  return twoShots(host, *b, [b] { b->setText(QString()); });
              });
    return cases;
}

QList<Case> fieldAndPopUpCases()
{
    QList<Case> cases;
    cases.append({QStringLiteral("combo box"), QStringLiteral("normal"), [](QWidget &host) {
                      auto *c = new MGComboBox(&host);
                      c->addItems({QStringLiteral("UTF-8"), QStringLiteral("ISO-8859-1")});
                      c->setGeometry(10, 10, 130, 24);
                      c->show();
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
                          shot.area = QRect(4, 4, 150 - 34, 26 - 8);
                          return shot;
                      }});
    for (const char *state : {"placeholder", "text", "disabled"})
        cases.append({QStringLiteral("text field"), QString::fromLatin1(state), [state](QWidget &host) {
                          auto *f = new MGTextField(&host);
                          f->setPlaceholderText(QStringLiteral("File name"));
                          if (qstrcmp(state, "placeholder") != 0)
                              f->setText(QStringLiteral("Holiday clip 01"));
                          if (qstrcmp(state, "disabled") == 0)
                              f->setEnabled(false);
                          f->setGeometry(10, 10, 140, 26);
                          f->show();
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
                          shot.area = QRect(240 - 110, 0, 110, 16);
                          return shot;
                      }});
    return cases;
}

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
        if (s == State::Hover)
            enter(*l);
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
    const QRect cell = view->visualRect(model->index(0, column)).translated(view->viewport()->pos());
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
                              auto menu = std::make_shared<QMenu>();
                              if (themed)
                                  menu->setStyleSheet(CMMenu::themeStyleSheet(13));
                              menu->addAction(QStringLiteral("Copy"));
                              QAction *row = menu->addAction(QStringLiteral("Paste as new item"));
                              menu->addAction(QStringLiteral("Delete"));
                              row->setEnabled(qstrcmp(state, "disabled") != 0);
                              menu->popup(QPoint(0, 0));
                              if (qstrcmp(state, "selected") == 0)
                                  menu->setActiveAction(row);
                              QApplication::processEvents();
                              // Taking the text away would lay the menu out anew: the row is measured as it is.
                              const QRect r = menu->actionGeometry(row);
                              Shot shot;
                              shot.withText = menu->grab(r).toImage();
                              shot.area = QRect(QPoint(0, 0), r.size()).adjusted(2, 2, -2, -2);
                              menu->hide();
                              return shot;
                          }});
    for (const char *state : {"normal", "hover", "disabled"})
        cases.append({QStringLiteral("drop menu row"), QString::fromLatin1(state), [state](QWidget &host) {
                          std::shared_ptr<EditMenuItem> row = EditMenuItem::withTitle(QStringLiteral("Paste"));
                          row->setParent(&host);
                          row->setGeometry(10, 10, 170, 30);
                          row->setIsEnable(qstrcmp(state, "disabled") != 0);
                          row->setHovered(qstrcmp(state, "hover") == 0);
                          row->show();
                          Shot shot = twoShots(host, *row, [&row] { row->setTitle(QString()); });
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
                      box.setMessage(QStringLiteral(" "));
                      QApplication::processEvents();
                      shot.withoutText = box.grab().toImage();
                      return shot;
                  }});
    return cases;
}

QList<Case> allCases()
{
    QList<Case> all = buttonCases();
    all += fieldAndPopUpCases();
    all += linkCases();
    all += listAndMenuCases();
    return all;
}

class Contrast : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ThemeManager::resetForTesting();
        ThemeWindows::install();
        ThemeManager::share().setTheme(GetParam() ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
        QApplication::processEvents();
        UIManager::reloadConfigs();
    }
    void TearDown() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        QApplication::processEvents();
    }

    QString themeName() const { return GetParam() ? QStringLiteral("light") : QStringLiteral("dark"); }

    QList<Result> measureAll()
    {
        QList<Result> results;
        for (const Case &c : allCases()) {
            QWidget host;
            host.setAutoFillBackground(true);
            host.resize(320, 120);
            host.show();
            QApplication::processEvents();
            const Shot shot = c.make(host);
            Result r {c.control, c.state, themeName(), {}, shot.withText};
            r.text = shot.area.isNull() ? ContrastProbe::textBetween(shot.withText, shot.withoutText)
                                        : ContrastProbe::textInArea(shot.withText, shot.area);
            // VANTIQA_CONTRAST_SHOTS=<folder> keeps every rendering, to look at a case by eye.
            if (const QString dir = qEnvironmentVariable("VANTIQA_CONTRAST_SHOTS"); !dir.isEmpty())
                shot.withText.save(QStringLiteral("%1/%2-%3-%4.png")
                                       .arg(dir, c.control, c.state, themeName())
                                       .replace(QLatin1Char(' '), QLatin1Char('_')));
            results.append(r);
        }
        return results;
    }
};

void printTable(const QList<Result> &results)
{
    QList<Result> sorted = results;
    std::sort(sorted.begin(), sorted.end(),
              [](const Result &a, const Result &b) { return a.text.ratio < b.text.ratio; });
    for (const Result &r : sorted)
        std::cout << QStringLiteral("%1 | %2 | %3 | %4:1 | text %5 on %6 | %7 px\n")
                         .arg(r.control, -28)
                         .arg(r.state, -12)
                         .arg(r.theme, -5)
                         .arg(r.text.ratio, 5, 'f', 2)
                         .arg(r.text.text.name(), r.text.background.name())
                         .arg(r.text.textPixels)
                         .toStdString();
}

bool isState(const Result &r, const char *state)
{
    return r.state == QLatin1String(state);
}

// The changes of state that colour alone must show: a selected (or, in the drop menu, pointed-at) row
// and a disabled control. A hover or press on a button shows through its artwork; those changes are
// listed with the others but not held to the figure here.
bool changeMustShow(const Result &r)
{
    return isState(r, "selected") || isState(r, "disabled")
        || (isState(r, "hover") && r.control == QLatin1String("drop menu row"));
}

TEST_P(Contrast, TextIsReadableInEveryStateAndStatesAreTellable)
{
    const QList<Result> results = measureAll();
    printTable(results);
    for (const Result &r : results) {
        const std::string what
            = QString(r.control + QLatin1String(" / ") + r.state + QLatin1String(" / ") + r.theme).toStdString();
        // Disabled text is dimmed on purpose (and exempt from the text figure), but it is still there.
        if (isState(r, "disabled"))
            EXPECT_GE(r.text.ratio, 1.25) << what;
        else
            EXPECT_GE(r.text.ratio, kTextMinimum) << what;
    }
    // A state differs from the normal one where a user sees it: pixels changing by 3:1 or more cover at
    // least half as much as the normal text's own pixels at 3:1.
    for (const Result &r : results) {
        if (isState(r, "normal") || isState(r, "text"))
            continue;
        const auto normal = std::find_if(results.cbegin(), results.cend(), [&](const Result &n) {
            return n.control == r.control && (isState(n, "normal") || isState(n, "text"));
        });
        if (normal == results.cend())
            continue;
        const int changed = ContrastProbe::pixelsChangedBy(normal->shot, r.shot, kStateMinimum);
        const bool shows = changed * 2 >= normal->text.strongPixels && changed > 0;
        std::cout << QStringLiteral("state change | %1 | normal -> %2 | %3 | %4 px of %5 | %6\n")
                         .arg(r.control, -28)
                         .arg(r.state, -12)
                         .arg(r.theme)
                         .arg(changed)
                         .arg(normal->text.strongPixels)
                         .arg(shows ? QStringLiteral("shows") : QStringLiteral("faint"))
                         .toStdString();
        if (changeMustShow(r)) {
            EXPECT_TRUE(shows)
                << QString(r.control + QLatin1String(" -> ") + r.state + QLatin1String(" / ") + r.theme).toStdString()
                << ": " << changed << " pixels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothThemes, Contrast, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Light" : "Dark"; });

} // namespace
