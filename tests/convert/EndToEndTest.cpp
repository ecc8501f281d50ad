// The list with the real conversion engine on small generated media.
#include "CommonFunUI.h"
#include "ConvertTestSupport.h"
#include "ConverterStatus.h"
#include "ConverteredViewCtrl.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

namespace {

class EndToEnd : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        CommonFunUI::setDir(out.path(), QStringLiteral("convertedPath"));
        UserDefaults::standard().setObject(QStringLiteral("ConvertTaskNumber"), 3);
        list = std::make_unique<ConvertingViewCtrl>();
        list->setDelegate(&page);
        converted.loadFinishItem();
        page.onFinish = [this](IM_ConvertTask &task) { converted.addConvertedMediaTask(task); };
    }
    void TearDown() override
    {
        list.reset();
        ConvertFixture::TearDown();
    }

    // Three generated files added through the list's import, with the fastest encoder preset.
    void addThreeFiles()
    {
        const QStringList sources {clip(1.0, QStringLiteral("convert-e2e-a.mp4")),
                                   clip(1.0, QStringLiteral("convert-e2e-b.mp4")),
                                   clip(1.0, QStringLiteral("convert-e2e-c.mp4"))};
        list->loaderDragFiles(sources);
        ASSERT_TRUE(waitFor([&] { return list->getMediaNodeArray().size() == 3; }, 30000));
        for (const auto &row : list->getMediaNodeArray())
            row->mediaItem()->encodeParam()->VideoParam.VideoEncodeSpeed = 3;
    }
    bool waitForRunEnd()
    {
        return waitFor([&] { return !list->isConvertAllRuning() && !list->isHasTask(); }, 120000);
    }

    QTemporaryDir out;
    RecordingPage page;
    ConverteredViewCtrl converted;
    std::unique_ptr<ConvertingViewCtrl> list;
};

int audioFormat(const QString &title)
{
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        const auto category = format->category();
        if (category && category->category() && category->category()->cID() == 8 && format->title() == title)
            return format->iD();
    }
    return -1;
}

} // namespace

TEST_F(EndToEnd, ConvertAllGivesPlayableFilesAndConvertedEntries)
{
    addThreeFiles();
    list->formatSelectorDidSelectItem(47);
    const int mp3 = audioFormat(QStringLiteral("MP3"));
    ASSERT_GE(mp3, 0);
    list->changeConverterFormatWithFormat(*list->getMediaNodeArray().at(2));
    list->formatSelectorDidSelectItem(mp3);
    list->formatSelectorWillDismiss();

    list->startConverterAll();
    ASSERT_TRUE(list->isConvertAllRuning());
    ASSERT_TRUE(waitForRunEnd());
    for (const auto &row : list->getMediaNodeArray())
        EXPECT_EQ(row->converterStatus(), ConverterStatus::Successful) << row->displayName().toStdString();

    const QStringList outputs = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(outputs,
              (QStringList {QStringLiteral("convert-e2e-a.mp4"), QStringLiteral("convert-e2e-b.mp4"),
                            QStringLiteral("convert-e2e-c.mp3")}));
    for (const QString &name : outputs)
        EXPECT_NEAR(probedDuration(QDir(out.path()).filePath(name)), 1.0, 0.2) << name.toStdString();
    EXPECT_EQ(scheduledPosts, 1);
    EXPECT_EQ(power->heldInhibitors(), 0);

    ASSERT_TRUE(waitFor([&] { return converted.mediaItemArray().size() == 3 && !converted.isLoading(); }, 30000));
    QStringList recorded;
    for (const auto &node : converted.mediaItemArray())
        recorded << QFileInfo(ConverteredViewCtrl::recordOf(node)->filePath()).fileName();
    recorded.sort();
    EXPECT_EQ(recorded, outputs);
}

TEST_F(EndToEnd, MergeGivesOneFileAsLongAsTheSources)
{
    addThreeFiles();
    list->formatSelectorDidSelectItem(47);
    list->setMergerAll(true);
    list->startConverterAll();
    ASSERT_TRUE(waitForRunEnd());
    const QStringList outputs = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(outputs, QStringList {QStringLiteral("convert-e2e-a_Merge(1).mp4")});
    EXPECT_NEAR(probedDuration(QDir(out.path()).filePath(outputs.first())), 3.0, 0.3);
    for (const auto &row : list->getMediaNodeArray())
        EXPECT_EQ(row->converterStatus(), ConverterStatus::Successful);
    ASSERT_TRUE(waitFor([&] { return converted.mediaItemArray().size() == 1; }, 30000));
}
