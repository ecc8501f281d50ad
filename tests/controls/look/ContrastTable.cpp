#include "ContrastTable.h"

#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

#include <algorithm>
#include <iostream>

namespace ContrastTable {

const char *stateName(State s)
{
    switch (s) {
    case State::Normal:
        return "normal";
    case State::Hover:
        return "hover";
    case State::Pressed:
        return "pressed";
    case State::Focus:
        return "focus";
    case State::Disabled:
        return "disabled";
    }
    return "";
}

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

Shot twoShots(QWidget &host, QWidget &w, const std::function<void()> &clear)
{
    Shot s;
    s.withText = grabIn(host, w);
    clear();
    s.withoutText = grabIn(host, w);
    return s;
}

void addStates(QList<Case> &cases, const QString &control, std::initializer_list<State> states,
               const std::function<Shot(QWidget &, State)> &make)
{
    for (State s : states)
        cases.append({control, QString::fromLatin1(stateName(s)), [make, s](QWidget &host) { return make(host, s); }});
}

QList<Result> measureAll(const QList<Case> &cases, const QString &themeName)
{
    QList<Result> results;
    for (const Case &c : cases) {
        QWidget host;
        host.setAutoFillBackground(true);
        host.resize(320, 120);
        host.show();
        QApplication::processEvents();
        const Shot shot = c.make(host);
        Result r {c.control, c.state, themeName, {}, shot.withText};
        r.text = shot.area.isNull() ? ContrastProbe::textBetween(shot.withText, shot.withoutText)
                                    : ContrastProbe::textInArea(shot.withText, shot.area);
        // VANTIQA_CONTRAST_SHOTS=<folder> keeps every rendering, to look at a case by eye.
        if (const QString dir = qEnvironmentVariable("VANTIQA_CONTRAST_SHOTS"); !dir.isEmpty())
            shot.withText.save(QStringLiteral("%1/%2-%3-%4.png")
                                   .arg(dir, c.control, c.state, themeName)
                                   .replace(QLatin1Char(' '), QLatin1Char('_')));
        results.append(r);
    }
    return results;
}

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

namespace {

bool isState(const Result &r, const char *state)
{
    return r.state == QLatin1String(state);
}

// The rendering the other states of a control are told apart from.
bool isReference(const Result &r)
{
    return isState(r, "normal") || isState(r, "text");
}

// The changes a user must see: what they do to a control (point at it, press it, move the focus to it,
// select it) and a control they cannot use. Other variants (a placeholder, a bar over its limit) are
// measured for their text only.
bool changeMustShow(const Result &r)
{
    return isState(r, "hover") || isState(r, "pressed") || isState(r, "focus") || isState(r, "selected")
        || isState(r, "disabled");
}

} // namespace

void expectReadableAndTellable(const QList<Result> &results)
{
    for (const Result &r : results) {
        const std::string what
            = QString(r.control + QLatin1String(" / ") + r.state + QLatin1String(" / ") + r.theme).toStdString();
        if (isState(r, "disabled"))
            EXPECT_GE(r.text.ratio, kDisabledTextMinimum) << what;
        else
            EXPECT_GE(r.text.ratio, kTextMinimum) << what;
    }
    // A state differs from the normal one where a user sees it: pixels changing by 3:1 or more cover at
    // least half as much as the normal text's own pixels at 3:1. Disabled text must itself change that
    // much (counted on the normal text's pixels only), so that a dimmed face under unchanged text does
    // not pass for a disabled control.
    for (const Result &r : results) {
        if (isReference(r))
            continue;
        const auto normal = std::find_if(results.cbegin(), results.cend(),
                                         [&](const Result &n) { return n.control == r.control && isReference(n); });
        if (normal == results.cend())
            continue;
        const bool textOnly = isState(r, "disabled");
        const int changed = textOnly
            ? ContrastProbe::pixelsChangedAt(normal->shot, r.shot, normal->text.strongAt, kStateMinimum)
            : ContrastProbe::pixelsChangedBy(normal->shot, r.shot, kStateMinimum);
        const bool shows = changed * 2 >= normal->text.strongPixels && changed > 0;
        std::cout << QStringLiteral("state change | %1 | normal -> %2 | %3 | %4 px of %5%6 | %7\n")
                         .arg(r.control, -28)
                         .arg(r.state, -12)
                         .arg(r.theme)
                         .arg(changed)
                         .arg(normal->text.strongPixels)
                         .arg(textOnly ? QStringLiteral(" (text)") : QString())
                         .arg(shows ? QStringLiteral("shows") : QStringLiteral("faint"))
                         .toStdString();
        if (changeMustShow(r)) {
            EXPECT_TRUE(shows)
                << QString(r.control + QLatin1String(" -> ") + r.state + QLatin1String(" / ") + r.theme).toStdString()
                << ": " << changed << " pixels of " << normal->text.strongPixels;
        }
    }
}

void ThemeFixture::SetUp()
{
    ThemeManager::resetForTesting();
    ThemeWindows::install();
    ThemeManager::share().setTheme(GetParam() ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
    QApplication::processEvents();
    UIManager::reloadConfigs();
}

void ThemeFixture::TearDown()
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QApplication::processEvents();
}

QString ThemeFixture::themeName() const
{
    return GetParam() ? QStringLiteral("light") : QStringLiteral("dark");
}

std::string themeParamName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "Light" : "Dark";
}

} // namespace ContrastTable
