// Shows the encoding-settings sheet for a video format (with a custom size being typed) and for an
// audio format side by side, with the help and the profile-and-level windows, and saves a picture of
// them, so that the look can be checked by eye: enc_settings_gallery <output.png> [light] (the dark
// theme unless "light"). Run by hand (offscreen or under Xvfb); not a test.

#include "EncFormatMgr.h"
#include "EncSettingWindowCtl.h"
#include "MGPullDownButton.h"
#include "ProfileLevelWndCtl.h"
#include "QuestionMaskWndCtl.h"
#include "TempHome.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "UserDefaults.h"
#include "tagEncodeParamEx.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include <cstring>

namespace {

std::unique_ptr<EncSettingWindowCtl> sheetFor(int formatID)
{
    auto sheet = std::make_unique<EncSettingWindowCtl>();
    const FormatItemPtr format = EncFormatMgr::sharedManager()->formatItemForID(formatID);
    if (!format)
        return sheet;
    tagEncodeParamEx param;
    std::memset(&param, 0, sizeof param);
    format->getDefaultSettings(&param);
    sheet->setFormatItem(format, param);
    return sheet;
}

void choose(EncSettingWindowCtl &sheet, EncSettingSheetModel::List list, const QString &title)
{
    if (CMMenuItem *item = sheet.popUp(list)->cmmenu()->itemWithTitle(title))
        item->performAction();
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and caches of this run stay in a scratch home.
    TempHome::enter();
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("enc-settings-gallery.png");
    const bool light = argc > 2 && qstrcmp(argv[2], "light") == 0;
    ThemeWindows::install();
    ThemeManager::share().setTheme(light ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    UserDefaults::standard().setObject(QLatin1String(EncSettingWindowCtl::kSettingTipPopedKey), true);
    EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(
        EncFormatMgr::defaultFormatFile(),
        QString::fromStdString(TempHome::path()) + QStringLiteral("/CustomFormat2.pro")));

    auto video = sheetFor(49);
    choose(*video, EncSettingSheetModel::List::FrameRate, QStringLiteral("29.97 fps"));
    choose(*video, EncSettingSheetModel::List::Resolution, QStringLiteral("Custom"));
    // A size being typed.
    for (const auto &[index, text] : {std::pair {0, "1440"}, std::pair {1, "1080"}}) {
        QLineEdit *field = video->customField(index);
        field->setText(QString::fromLatin1(text));
        Q_EMIT field->textEdited(field->text());
    }
    auto audio = sheetFor(146);
    for (QWidget *w : {static_cast<QWidget *>(video.get()), static_cast<QWidget *>(audio.get())}) {
        w->show();
        QApplication::processEvents();
    }

    // The help window and the profile-and-level window beside them.
    QuestionMaskWndCtl help;
    ProfileLevelWndCtl profile;
    profile.cbxProfile()->selectItemWithTag(100);
    profile.cbxLevel()->selectItemWithTag(41);
    for (QWidget *w : {static_cast<QWidget *>(&help), static_cast<QWidget *>(&profile)}) {
        w->show();
        QApplication::processEvents();
    }

    const QList<QImage> columns[]
        = {{video->grab().toImage()}, {audio->grab().toImage()}, {help.grab().toImage(), profile.grab().toImage()}};
    int width = 10;
    int height = 0;
    for (const auto &column : columns) {
        int columnWidth = 0;
        int columnHeight = 10;
        for (const QImage &image : column) {
            columnWidth = std::max(columnWidth, image.width());
            columnHeight += image.height() + 10;
        }
        width += columnWidth + 10;
        height = std::max(height, columnHeight);
    }
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(light ? QColor(200, 200, 200) : QColor(30, 30, 30));
    QPainter p(&picture);
    int x = 10;
    for (const auto &column : columns) {
        int y = 10;
        int columnWidth = 0;
        for (const QImage &image : column) {
            p.drawImage(x, y, image);
            y += image.height() + 10;
            columnWidth = std::max(columnWidth, image.width());
        }
        x += columnWidth + 10;
    }
    p.end();
    const bool saved = picture.save(out);
    video.reset();
    audio.reset();
    EncFormatMgr::installSharedManagerForTesting(nullptr);
    TempHome::leave();
    return saved ? 0 : 1;
}
