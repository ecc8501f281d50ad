#pragma once

// What the widget tests of the controls share: the dark theme with the built skin loaded, synthetic
// pointer events that also produce the enter and leave the offscreen platform does not, and pixel
// probes of a grabbed widget.

#include "ThemeManager.h"
#include "UIManager.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace ControlsTest {

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ThemeManager::resetForTesting();
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        QApplication::processEvents();
        UIManager::reloadConfigs();
    }
};

inline void enter(QWidget &w, QPointF pos = QPointF(2, 2))
{
    QEnterEvent e(pos, w.mapTo(w.window(), pos), w.mapToGlobal(pos));
    QApplication::sendEvent(&w, &e);
}

inline void leave(QWidget &w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

inline void press(QWidget &w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mousePress(&w, b, Qt::NoModifier, pos);
}

inline void release(QWidget &w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mouseRelease(&w, b, Qt::NoModifier, pos);
}

// A move with the left button held (a drag), delivered straight to the widget.
inline void drag(QWidget &w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

inline void hoverMove(QWidget &w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

inline void click(QWidget &w, QPoint pos)
{
    press(w, pos);
    release(w, pos);
}

inline QImage grab(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The widget painted over a plain background colour (its own background left out).
inline QImage renderOn(QWidget &w, const QColor &background)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(background);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Pixels (over the whole image) within tolerance of a colour.
inline int countNear(const QImage &img, const QColor &c, int tolerance = 10)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance
                && std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The widest difference in any colour channel among the pixels of a straight run from one point to
// another (both included): 0 when the run is one flat colour, large where a band or a seam crosses it.
inline int spreadAlong(const QImage &img, QPoint from, QPoint to)
{
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (QPoint p = from;; p += step) {
        const QColor c = img.pixelColor(p);
        const int v[3] = {c.red(), c.green(), c.blue()};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
        if (p == to)
            break;
    }
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

inline bool sameImage(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace ControlsTest
