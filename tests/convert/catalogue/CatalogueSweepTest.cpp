// The catalogue's own end-to-end check: the list's automatic test mode converts one short source
// into every format of the catalogue, and every output must be a playable file.
#include "ConvertTestSupport.h"
#include "ConverterStatus.h"
#include "MediaProbe.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

class ListCatalogueSweep : public ConvertFixture
{
};

TEST_F(ListCatalogueSweep, EveryFormatGivesAPlayableOutput)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    UserDefaults::standard().setObject(QStringLiteral("ConvertTaskNumber"),
                                       std::clamp(QThread::idealThreadCount(), 1, 8));
    ConvertingViewCtrl list;
    list.setAutoTestConfiguration(root.path(), {});
    list.setAutoTest(true);

    const QString source = clip(1.0);
    auto item = MediaProbe::probeFile(source);
    ASSERT_TRUE(item);
    const auto items = MediaProbe::itemsForFile(item);
    ASSERT_FALSE(items.isEmpty());
    items.first()->encodeParam()->VideoParam.VideoEncodeSpeed = 3; // the fastest preset keeps the sweep short
    list.loadItems({items.first()});

    const auto *catalogue = EncFormatMgr::sharedManager();
    int formats = 0;
    for (const auto &format : catalogue->formatItems())
        formats += format->category() && format->category()->category() ? 1 : 0;
    ASSERT_EQ(list.getMediaNodeArray().size(), formats);
    // Large pictures are made small: the sweep checks the formats and the list, not the machine.
    for (const auto &row : list.getMediaNodeArray()) {
        auto &video = row->mediaItem()->encodeParam()->VideoParam;
        if (video.VideoWidth > 640) {
            video.VideoWidth = 320;
            video.VideoHeight = 180;
        }
    }

    list.startConverterAll();
    ASSERT_TRUE(waitFor([&] { return !list.isConvertAllRuning() && !list.isHasTask(); }, 1500000));

    int checked = 0;
    for (const auto &row : list.getMediaNodeArray()) {
        const auto format = catalogue->formatItemForID(row->mediaItem()->formatId());
        const QString path = *list.autoTestOutputPath(*row->mediaItem());
        const QString relative = QDir(list.autoTestRunFolder()).relativeFilePath(path);
        SCOPED_TRACE(relative.toStdString());
        EXPECT_EQ(relative.section(QLatin1Char('/'), 0, 2),
                  format->category()->category()->title() + QLatin1Char('/') + format->category()->title()
                      + QLatin1Char('/') + format->title());
        if (format->checkCodec() != 0) {
            // A format whose encoder this machine lacks fails cleanly and leaves nothing behind.
            EXPECT_EQ(row->converterStatus(), ConverterStatus::Failed);
            EXPECT_FALSE(QFileInfo::exists(path));
            continue;
        }
        EXPECT_EQ(row->converterStatus(), ConverterStatus::Successful)
            << (row->converterItem() ? row->converterItem()->failureReason().toStdString() : std::string());
        EXPECT_GT(probedDuration(path), 0.5);
        ++checked;
    }
    // Nearly every format is encodable on a Debian machine.
    EXPECT_GT(checked, formats * 9 / 10);
}
