#pragma once

// Shared set-up of the widget tests: the dark theme and the built skin, and small event helpers.

#include "ThemeManager.h"
#include "UIManager.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

class ViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::installStandardForTesting(
            std::make_unique<UserDefaults>(QDir::temp().filePath(QStringLiteral("views-test.conf"))));
        ThemeManager::resetForTesting();
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
};

// Sends a press or release straight to a widget (no window system in between).
inline void sendMouse(QWidget *w, QEvent::Type type, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void click(QWidget *w, const QPointF &pos)
{
    sendMouse(w, QEvent::MouseButtonPress, pos);
    sendMouse(w, QEvent::MouseButtonRelease, pos);
}

// What a widget paints by itself, on a transparent image (no window background).
inline QImage rendered(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A widget that counts the mouse presses and wheel events it gets.
class EventRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;
    int wheels = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void wheelEvent(QWheelEvent *) override { ++wheels; }
};
