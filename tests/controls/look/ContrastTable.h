#pragma once

// The table behind the look tests: cases that each render one control in one state, measured under a
// theme, printed worst first, and held to the figures: text at 4.5:1, and every change of state a user
// makes (hover, press, focus, selection) or the app makes (disabled) visible against the normal state.

#include "ContrastProbe.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

class QWidget;

namespace ContrastTable {

constexpr qreal kTextMinimum = 4.5;
constexpr qreal kStateMinimum = 3.0;
// Disabled text is dimmed on purpose, but it is still there to read.
constexpr qreal kDisabledTextMinimum = 1.25;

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

enum class State { Normal, Hover, Pressed, Focus, Disabled };
const char *stateName(State s);

QImage grabIn(QWidget &host, QWidget &w);
// The pointer enters w, as far as w can tell.
void enter(QWidget &w);
// A shot of w in host with its text, then again after clear() took the text away.
Shot twoShots(QWidget &host, QWidget &w, const std::function<void()> &clear);

void addStates(QList<Case> &cases, const QString &control, std::initializer_list<State> states,
               const std::function<Shot(QWidget &, State)> &make);

// Renders every case on a fresh host window filled with the palette's window colour.
QList<Result> measureAll(const QList<Case> &cases, const QString &themeName);
// The whole table, worst text first.
void printTable(const QList<Result> &results);
// Holds every result to the figures (gtest expectations) and prints each change of state.
void expectReadableAndTellable(const QList<Result> &results);

// Runs under the dark theme (false) and the light one (true), with the application look installed.
class ThemeFixture : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override;
    void TearDown() override;
    QString themeName() const;
};

std::string themeParamName(const ::testing::TestParamInfo<bool> &info);

} // namespace ContrastTable
