// Shows every control of the toolkit in each of its states in one window on a real display and saves
// a screenshot, so that the look can be checked by eye: controls_gallery <output.png>. Run under Xvfb
// by hand; not a test.

#include "MGHoverButton.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "UIManager.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace {

QLabel *caption(QWidget *parent, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ThemeColor::commonTextColor().resolvedThemeColor());
    l->setPalette(pal);
    l->move(x, y);
    return l;
}

void hover(QWidget *w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

void clickAt(QWidget *w, QPoint pos)
{
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

void hoverButtons(QWidget *window, int y)
{
    caption(window, QStringLiteral("Hover buttons: normal, hover, pressed (locked), disabled, icon, badge"), 20, y);
    y += 22;
    int x = 20;
    for (int type : {3, 2, 4, 1}) {
        for (int state = 0; state < 4; ++state) {
            auto *b = new MGHoverButton(window);
            b->setButtonDisplayType(type);
            b->setTitle(QStringLiteral("Type %1").arg(type));
            b->setGeometry(x, y, 76, 28);
            if (state == 1)
                hover(b);
            if (state == 2) {
                b->setButtonType(1);
                clickAt(b, QPoint(10, 10));
            }
            if (state == 3)
                b->setEnabled(false);
            x += 82;
        }
        if (x > 900) {
            x = 20;
            y += 34;
        }
    }
    auto *icon = new MGHoverButton(window);
    icon->setButtonDisplayType(2);
    icon->setIconImageName(QStringLiteral("MainSlice"));
    icon->setIconSliceName(QStringLiteral("Slice-picture-72_"));
    icon->setIconTitleSpace(4);
    icon->setTitle(QStringLiteral("Add Files"));
    icon->setGeometry(x, y, 120, 28);
    auto *badge = new MGHoverButton(window);
    badge->setButtonDisplayType(3);
    badge->setTitle(QStringLiteral("Updates"));
    badge->setDrawRedOval(true);
    badge->setGeometry(x + 130, y, 90, 28);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("controls-gallery.png");
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Controls"));
    window.setGeometry(0, 0, 1000, 760);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, ThemeColor::backgroundColor().resolvedThemeColor());
    window.setPalette(pal);
    window.setAutoFillBackground(true);

    hoverButtons(&window, 10);

    window.show();
    QTimer::singleShot(800, &app, [&] {
        const QPixmap shot = window.screen()->grabWindow(0);
        shot.save(out);
        app.quit();
    });
    return app.exec();
}
