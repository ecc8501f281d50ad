#include "UserDefaults.h"

#include "TestHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// With the GUI types known, a damaged "@Variant(...)" can decode into an image that is not equal to
// itself, so it never reads back as written: it falls back to its default, and saves go on.
TEST(UserDefaults, ADamagedValueThatDecodesIntoAnImageDoesNotStopSaves)
{
    const QString path = QDir::homePath() + QStringLiteral("/image-value/Vantiqa.conf");
    writeFile(path, QByteArray("[General]\nConvertTaskNumber=8\nVar=@Variant(\\0\\0\\0Array(abc)\n"));
    {
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("Var")));
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("ConvertTaskNumber")), 8);
        defaults.setValue(QStringLiteral("ConvertTaskNumber"), 3);
        EXPECT_TRUE(defaults.synchronize());
    }
    const QFileInfo info(path);
    EXPECT_EQ(info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files).size(), 1);
    QFile::copy(path, path + QStringLiteral(".reread"));
    UserDefaults reread(path + QStringLiteral(".reread"));
    EXPECT_EQ(reread.integerForKey(QStringLiteral("ConvertTaskNumber")), 3);
}
