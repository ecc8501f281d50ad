// The convert page opens the video editor from a row's edit buttons: modally, on the row's item,
// with the page's other items for previous, next and "Apply to All", and marks the rows it changed.

#include "ConvertViewCtrl.h"

#include "CommonFunUI.h"
#include "ConvertTestSupport.h"
#include "CropViewController.h"
#include "DialogTestSupport.h"
#include "EditorQuestion.h"
#include "EffectViewController.h"
#include "EffectWindowController.h"
#include "MGHoverButton.h"
#include "MediaItemDetails.h"
#include "PlayerViewController.h"
#include "WidgetHelpers.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ConvertTestSupport;
using DialogTestSupport::whenModal;

namespace {

// The first frame of a file, through the given picture filters when there are any.
QImage firstFrame(const QString &file, const QString &png, const QString &filters = QString())
{
    QStringList args {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                      QStringLiteral("-y"),       QStringLiteral("-i"), file};
    if (!filters.isEmpty())
        args << QStringLiteral("-vf") << filters;
    args << QStringLiteral("-frames:v") << QStringLiteral("1") << png;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures of one size, per colour channel (0 to 255); 255 when the
// sizes differ.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST_F(ConvertFixture, RowEditButtonsOpenTheEditorAndMarkTheChangedRows)
{
    ScriptedDialogs dialogs;
    ConvertViewCtrl page;
    page.setDialogs(&dialogs);
    page.setGeometry(120, 80, 1000, 600);
    page.show();
    WidgetHelpers::setApplicationMainWindow(&page);
    page.addFilesFromOtherModel({clip(1.0, QStringLiteral("first.mp4")), clip(1.0, QStringLiteral("second.mp4"))});
    page.startShowView();
    ConvertingViewCtrl &list = page.convertingList();
    ASSERT_TRUE(waitFor([&] { return list.getMediaNodeArray().size() == 2; }, 30000));
    const auto rows = list.getMediaNodeArray();
    const IM_MediaItemPtr first = rows[0]->mediaItem();
    const IM_MediaItemPtr second = rows[1]->mediaItem();
    EditorQuestion::setAsker([](const QString &, const QString &, const QString &) { return 1; });

    // Crop on the first row: the Crop tab on that item, with both items in the list; a turn and
    // Save mark the row edited.
    bool shown = false;
    whenModal<EffectWindowController>([&](EffectWindowController &w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isPlayerInited(); }, 10000));
        shown = true;
        EXPECT_EQ(w.playerViewCtrl()->mediaItem(), first);
        EXPECT_EQ(w.playerViewCtrl()->mediaItemArray().size(), 2);
        EXPECT_EQ(w.selectedTab(), EffectWindowController::CropTab);
        // The tabs' controls as a screen reader finds them (a disabled button offers no press).
        DialogTestSupport::expectAccessibleControls(*w.cropViewCtrl());
        DialogTestSupport::expectAccessibleControls(*w.effectViewCtrl());
        w.cropViewCtrl()->rotate(CropViewController::RotateRight);
        w.clickOKBtn();
    });
    rows[0]->clickEdit(1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(first->rotation().rotateAngle, 3u);
    EXPECT_TRUE(rows[0]->hasEdited());
    EXPECT_FALSE(rows[1]->hasEdited());

    // Effect on the second row, applied to all: both rows count as changed.
    shown = false;
    whenModal<EffectWindowController>([&](EffectWindowController &w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isPlayerInited(); }, 10000));
        shown = true;
        EXPECT_EQ(w.playerViewCtrl()->mediaItem(), second);
        EXPECT_EQ(w.selectedTab(), EffectWindowController::EffectTab);
        w.effectViewCtrl()->clickSlider(EffectViewController::Brightness, 30);
        w.effectViewCtrl()->clickApplyEffectToAllBtn();
        w.clickOKBtn();
    });
    rows[1]->clickEdit(2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(first->effect().brightness, 30);
    EXPECT_EQ(second->effect().brightness, 30);
    EXPECT_TRUE(rows[1]->hasEdited());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    EditorQuestion::setAsker({});
    WidgetHelpers::setApplicationMainWindow(nullptr);
}

// A crop typed in the Crop tab and "Rotate Clockwise", saved from a row whose target keeps the
// source's size: the automatic output size follows the edit (cropped, then turned), the row's
// target shows it, and the converted file is the cropped corner turned clockwise, not the whole
// picture fitted back into the source's frame.
TEST_F(ConvertFixture, CropAndTurnFromARowSizeAndShapeTheOutput)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    CommonFunUI::setDir(out.path(), QStringLiteral("convertedPath"));
    ScriptedDialogs dialogs;
    ConvertViewCtrl page;
    page.setDialogs(&dialogs);
    page.setGeometry(120, 80, 1000, 600);
    page.show();
    WidgetHelpers::setApplicationMainWindow(&page);
    const QString source = clip(1.0, QStringLiteral("crop-turn.mp4")); // 160 x 120
    page.addFilesFromOtherModel({source});
    page.startShowView();
    ConvertingViewCtrl &list = page.convertingList();
    ASSERT_TRUE(waitFor([&] { return list.getMediaNodeArray().size() == 1; }, 30000));
    const MediaItemViewCtrPtr row = list.getMediaNodeArray().first();
    const IM_MediaItemPtr item = row->mediaItem();
    list.formatSelectorDidSelectItem(47); // MP4, same as the source
    EXPECT_EQ(row->details().dstResolution, QStringLiteral("160*120"));
    EditorQuestion::setAsker([](const QString &, const QString &, const QString &) { return 1; });

    bool shown = false;
    whenModal<EffectWindowController>([&](EffectWindowController &w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isPlayerInited(); }, 10000));
        shown = true;
        CropViewController &tab = *w.cropViewCtrl();
        MGHoverButton *clockwise = tab.rotateButton(CropViewController::RotateLeft);
        EXPECT_EQ(clockwise->toolTip(), QStringLiteral("Rotate Clockwise"));
        clockwise->click();
        tab.cropWidthField()->setText(QStringLiteral("100"));
        tab.cropHeightField()->setText(QStringLiteral("60"));
        tab.controlTextDidChange();
        w.clickOKBtn();
    });
    row->clickEdit(1);
    ASSERT_TRUE(shown);
    const tagRECT crop = item->cropRect();
    ASSERT_EQ(std::tuple(crop.left, crop.top, crop.right, crop.bottom), std::tuple(0, 0, 100, 60));
    EXPECT_EQ(row->details().dstResolution, QStringLiteral("60*100"));
    item->encodeParam()->VideoParam.VideoEncodeSpeed = 3;

    list.startConverterAll();
    ASSERT_TRUE(waitFor([&] { return !list.isConvertAllRuning() && !list.isHasTask(); }, 120000));
    const QString output = QDir(out.path()).filePath(QStringLiteral("crop-turn.mp4"));
    const QImage converted = firstFrame(output, out.filePath(QStringLiteral("converted.png")));
    ASSERT_EQ(converted.size(), QSize(60, 100)) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    const QImage clockwiseCorner = firstFrame(source, out.filePath(QStringLiteral("clockwise.png")),
                                              QStringLiteral("crop=100:60:0:0,transpose=clock"));
    const QImage anticlockwiseCorner = firstFrame(source, out.filePath(QStringLiteral("anticlockwise.png")),
                                                  QStringLiteral("crop=100:60:0:0,transpose=cclock"));
    EXPECT_LT(meanDifference(converted, clockwiseCorner), 8.0);
    EXPECT_GT(meanDifference(converted, anticlockwiseCorner), 30.0);
    EditorQuestion::setAsker({});
    WidgetHelpers::setApplicationMainWindow(nullptr);
}
