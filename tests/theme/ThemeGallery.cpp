// Shows a message box and a row of skinned buttons on a real display and saves a screenshot of the
// screen, so that the look can be checked by eye: theme_gallery <output.png>. Run under Xvfb by hand;
// not a test.

#include "MGMessageBox.h"
#include "ShowTipMessage.h"
#include "SkinButton.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QTimer>

// Builds one window of buttons and one message box, shows a tip, saves the picture and quits, with
// timers driving the last steps once the event loop runs.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("theme-gallery.png");
    UIManager::reloadConfigs();
    UIManager::registerThemeChangeNotifications();
    ThemeWindows::install();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Skinned buttons"));
    window.setGeometry(40, 40, 600, 260);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, ThemeColor::backgroundColor());
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    // x is the left edge of the next button in the top row.
    int x = 20;
    // Types and titles are paired by index, and the loop's fixed count of 5 must match both
    // arrays.
    const int types[] = {3, 2, 4, 5, 1};
    const char *titles[] = {"Convert All", "Cancel", "Create Custom", "Download", "Reset"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new SkinButton(&window);
        b->setButtonDisplayType(types[i]);
        b->setTitle(QString::fromLatin1(titles[i]));
        // The hint is read after type and title are set. A hint of 90 gives a width of 100 and
        // moves x from 20 to 130, so a gap of 10 stays between buttons.
        b->setGeometry(x, 20, b->sizeHint().width() + 10, 32);
        x += b->width() + 10;
    }
    auto *disabled = new SkinButton(&window);
    disabled->setButtonDisplayType(3);
    disabled->setTitle(QStringLiteral("Disabled"));
    disabled->setGeometry(20, 70, 110, 32);
    disabled->setEnabled(false);
    // Each row holds one icon button's slices in the order normal, hover, down, disabled, as the
    // setters below read them.
    const char *icons[][4] = {{"Slice-picture-03_", "Slice-picture-05_", "Slice-picture-07_", "Slice-picture-09_"},
                              {"Slice-picture-11_", "Slice-picture-13_", "Slice-picture-15_", "Slice-picture-17_"},
                              {"Slice-picture-19_", "Slice-picture-21_", "Slice-picture-23_", "Slice-picture-25_"}};
    // Icons 26 wide at steps of 34 sit at 150, 184 and 218; the last ends at 244, clear of the
    // tabs at 270.
    int ix = 150;
    for (auto &row : icons) {
        auto *b = new SkinButton(&window);
        b->setImageName(QStringLiteral("MainSlice"));
        b->setDrawMode(0);
        b->setNormalSliceName(QString::fromLatin1(row[0]));
        b->setHoverSliceName(QString::fromLatin1(row[1]));
        b->setDownSliceName(QString::fromLatin1(row[2]));
        b->setDisableSliceName(QString::fromLatin1(row[3]));
        b->setTitle(QString());
        b->setGeometry(ix, 73, 26, 26);
        ix += 34;
    }
    // The two halves of 120 fill this 240 wide holder exactly, so they look like one joined
    // control.
    auto *tabs = new QWidget(&window);
    tabs->setGeometry(270, 72, 240, 28);
    auto *left = new SkinButton(tabs);
    left->setDrawMode(1);
    left->setNormalSliceName(QStringLiteral("window-120_"));
    left->setTitle(QStringLiteral("Converting"));
    left->setThemeTextColors(QStringLiteral("color_2F2B2C"), QStringLiteral("color_2F2B2C"),
                             QStringLiteral("color_2F2B2C"), QStringLiteral("color_2F2B2C"));
    left->setGeometry(0, 0, 120, 28);
    auto *right = new SkinButton(tabs);
    right->setDrawMode(1);
    right->setNormalSliceName(QStringLiteral("window-129_"));
    right->setTitle(QStringLiteral("Converted"));
    right->setThemeTextColors(QStringLiteral("color_CACACA"), QStringLiteral("color_CACACA"),
                              QStringLiteral("color_CACACA"), QStringLiteral("color_CACACA"));
    right->setGeometry(120, 0, 120, 28);
    window.show();

    // The box has no parent to delete it, so it is deleted by hand after the event loop ends.
    auto *box = new MGMessageBox;
    box->setTitle(QStringLiteral("Vantiqa"));
    box->setMessage(QStringLiteral("The output file already exists. Do you want to replace it?"));
    box->setNote(QStringLiteral("The existing file will be moved to the trash."));
    box->setImage(UIManager::sliceNamedInMain(QStringLiteral("MessageBox_Qustion")));
    box->setDefaultButton(QStringLiteral("Replace"));
    box->setOtherButton(QStringLiteral("Keep Both"));
    box->setThreeButton(QStringLiteral("Cancel"));
    box->setCheckButtonTitle(QStringLiteral("Don't ask again"));
    box->resize(500, 180);
    box->move(60, 320);
    // Called once the texts, buttons and size are set, so the layout works from their final
    // values.
    box->layoutButtons();
    box->show();

    // The point is in window coordinates, just below the first icon button, which covers y 73 to
    // 98.
    QTimer::singleShot(1500, &app, [&] {
        ShowTipMessage::share().showTipWithStringPointInWindow(QStringLiteral("Remove the item"), QPoint(165, 100),
                                                               &window);
    });
    // Fires one second after the tip, so the tip is on screen when the picture is taken. Capturing
    // by reference holds because exec() runs inside main, while window and out still exist.
    QTimer::singleShot(2500, &app, [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        // Window id 0 grabs the screen itself. The 660 x 560 area takes in the window, which ends
        // at (640, 300), and the box, which ends at (560, 500).
        screen->grabWindow(0, 0, 0, 660, 560).save(out);
        app.quit();
    });
    const int rc = app.exec();
    delete box;
    return rc;
}
