// Usage counters kept in the user defaults.

#include "WKDataColleciton.h"

#include "UserDefaults.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(WKDataColleciton, ValueKeysCountUpAndSurviveARestart)
{
    const QString path = QDir::home().filePath(u"counters.conf"_s);
    {
        UserDefaults defaults(path);
        WKDataColleciton counters(defaults);
        counters.autoCreatedIncreaseDataCollect(u"TransferFailedReason"_s, u"No space"_s);
        counters.autoCreatedIncreaseDataCollect(u"TransferFailedReason"_s, u"No space"_s);
        counters.autoCreatedIncreaseDataCollect(u"TransferFailedReason"_s, u"Locked"_s);
        // Fixed-word reports and empty names or keys count nothing.
        counters.commIncreaseDataCollect(u"Id_Download"_s, u"Id_Download_Drag"_s);
        counters.autoCreatedIncreaseDataCollect({}, u"x"_s);
        counters.autoCreatedIncreaseDataCollect(u"RecordTime"_s, {});
        counters.customStringDataCollect(u"Browser"_s, u"Web"_s);
        defaults.synchronize();
    }
    UserDefaults defaults(path);
    WKDataColleciton counters(defaults);
    EXPECT_EQ(counters.counter(u"TransferFailedReason"_s, u"No space"_s), 2);
    EXPECT_EQ(counters.counter(u"TransferFailedReason"_s, u"Locked"_s), 1);
    EXPECT_EQ(counters.counter(u"Id_Download"_s, u"Id_Download_Drag"_s), 0);
    EXPECT_EQ(defaults.dictionaryForKey(WKDataColleciton::kCountersKey).size(), 1);
    EXPECT_EQ(defaults.dictionaryForKey(WKDataColleciton::kTextsKey).value(u"Browser"_s), u"Web"_s);
}
