// What the main window reads from a request to hand finished media to another page, and where the
// fly animation runs.

#include "AddToPageRequest.h"

#include "DownloadedItem.h"
#include "KeyedArchiver.h"
#include "MainWindowNotifications.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks how a userInfo map becomes an AddToPageRequest and how the rectangles of the fly
// animation are computed. record() builds the archived form of one DownloadedItem, which the tests
// put under itemsKey either inside a list or bare. The remaining tests work on plain text and
// rectangles, so no window is needed, and no test depends on state left by another.
QVariant record(const QString &path)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setFilePath(path);
    return keyedObjectVariant(item);
}

} // namespace

TEST(AddToPageRequest, ReadsRecordsInOrderAndTheStartRectangle)
{
    const QVariantMap userInfo {
        {MainWindowNotifications::itemsKey,
         QVariantList {record(u"/m/a.mp4"_s), u"not a record"_s, record(u"/m/b.mkv"_s)}},
        {MainWindowNotifications::animationFrameKey, u"{{10, 20.5}, {50, 81}}"_s},
    };
    const AddToPageRequest request = AddToPageRequest::fromUserInfo(userInfo);
    EXPECT_TRUE(request.hasItems);
    EXPECT_EQ(request.items.size(), 3); // the Transfer page gets the list whole
    // The plain string still counts among the three items, but filePaths() skips it, so three
    // entries give two paths in their original order.
    EXPECT_EQ(request.filePaths(), (QStringList {u"/m/a.mp4"_s, u"/m/b.mkv"_s}));
    EXPECT_EQ(request.animationStart, QRectF(10, 20.5, 50, 81));
}

TEST(AddToPageRequest, AnythingButAListAddsNothing)
{
    // The second case holds a valid record, yet without a list around it nothing is read from it:
    // hasItems follows the type of the value, not whether a path could be found in it.
    const QVariantMap cases[] = {
        {},
        {{MainWindowNotifications::itemsKey, record(u"/m/a.mp4"_s)}},
        {{MainWindowNotifications::itemsKey, u"/m/a.mp4"_s}},
    };
    for (const QVariantMap &userInfo : cases) {
        const AddToPageRequest request = AddToPageRequest::fromUserInfo(userInfo);
        EXPECT_FALSE(request.hasItems);
        EXPECT_TRUE(request.filePaths().isEmpty());
        EXPECT_EQ(request.animationStart, QRectF());
    }
    // An empty list is still a list: the Convert page is handed no paths.
    const auto empty = AddToPageRequest::fromUserInfo({{MainWindowNotifications::itemsKey, QVariantList {}}});
    EXPECT_TRUE(empty.hasItems);
    EXPECT_TRUE(empty.filePaths().isEmpty());
}

TEST(AddToPageRequest, RectFromString)
{
    // Numbers missing at the end read as 0 and groups after the second are ignored. 1e999 does not
    // fit a double and becomes 0 without spoiling the numbers after it.
    const std::pair<QString, QRectF> cases[] = {
        {u"{{10, 20}, {50, 81}}"_s, QRectF(10, 20, 50, 81)},
        {u"{{-3.5, 1e2}, {+4, .5}}"_s, QRectF(-3.5, 100, 4, 0.5)},
        {u"{{7, 8}}"_s, QRectF(7, 8, 0, 0)},
        {u"{{1, 2}, {3, 4}, {5, 6}}"_s, QRectF(1, 2, 3, 4)},
        {u"{{1e999, 2}, {3, 4}}"_s, QRectF(0, 2, 3, 4)},
        {u"nothing"_s, QRectF()},
        {QString(), QRectF()},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(AddToPageRequest::rectFromString(text), expected);
    }
}

TEST(AddToPageRequest, FlyAnimationRunsFromTheRowOrTheWindowCentreToBelowTheIcon)
{
    const QSizeF window(900, 600);
    // An empty start, also one with only its width at 0, is replaced by a 40 x 40 rectangle. Its
    // origin, not its middle, lies at 900 / 2 and 600 / 2.
    EXPECT_EQ(AddToPageRequest::flyStart(QRectF(), window), QRectF(450, 300, 40, 40));
    EXPECT_EQ(AddToPageRequest::flyStart(QRectF(5, 5, 0, 30), window), QRectF(450, 300, 40, 40));
    EXPECT_EQ(AddToPageRequest::flyStart(QRectF(5, 6, 200, 30), window), QRectF(5, 6, 200, 30));

    // The target's y is 32 less than the icon's, 560 - 32 = 528, and the point is not used.
    // Without an icon the point stands in, 540 - 32 = 508, with no size, so the 32 is a fixed step
    // and not the icon's height.
    EXPECT_EQ(AddToPageRequest::flyTarget(QRectF(100, 560, 32, 32), QPointF(0, 540)), QRectF(100, 528, 32, 32));
    EXPECT_EQ(AddToPageRequest::flyTarget(std::nullopt, QPointF(0, 540)), QRectF(0, 508, 0, 0));
}
