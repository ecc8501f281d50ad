/*
 * Pins down how the integer, float, resolution and frame-rate formatters turn text into values,
 * and how format IDs are looked up. Each formatter answers two questions: isPartialStringValid
 * says whether unfinished text may stand, and objectValueForString says what finished text is
 * worth, with an invalid QVariant meaning refusal. The formatter tests need no catalogue, while
 * MaxFormatID installs one through the shared fixture, which drops it again after the test.
 */
#include "CFFloatFormatter.h"
#include "CFFrameRateFormatter.h"
#include "CFIntegerFormatter.h"
#include "CFResolutionFormatter.h"
#include "EncFormatMgrCommon.h"
#include "EncFormatMgrSocialNetworks.h"
#include "FormatsTestSupport.h"

#include <gtest/gtest.h>

TEST(Formatters, IntegerClampsToItsBounds)
{
    // Both bounds start at 16, a range of a single value, so a real range has to be set before
    // converting.
    CFIntegerFormatter f;
    EXPECT_EQ(f.maxMumValue(), 16);
    EXPECT_EQ(f.minMumValue(), 16);
    f.setMinMumValue(64);
    f.setMaxMumValue(128000);
    // Positive numbers outside 64..128000 move to the nearer bound: 10 gives 64 and 200000 gives
    // 128000. Zero, a sign, letters and empty text are refused instead of clamped. 99999999999999
    // does not fit in 32 bits and must still end at the upper bound.
    const struct
    {
        const char *text;
        QVariant value;
    } cases[] = {{"200000", 128000}, {"10", 64},          {"500", 500},       {"0", QVariant()},
                 {"", QVariant()},   {"12a", QVariant()}, {"-5", QVariant()}, {"99999999999999", 128000}};
    for (const auto &c : cases)
        EXPECT_EQ(f.objectValueForString(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_TRUE(f.isPartialStringValid(QStringLiteral("123")));
    EXPECT_TRUE(f.isPartialStringValid(QString()));
    EXPECT_FALSE(f.isPartialStringValid(QStringLiteral("12.")));
    EXPECT_FALSE(f.isPartialStringValid(QStringLiteral("1 2")));
    EXPECT_EQ(f.stringForObjectValue(QVariant()), QString());
    EXPECT_EQ(f.stringForObjectValue(640), QStringLiteral("640"));
}

TEST(Formatters, FloatClampsToItsBounds)
{
    CFFloatFormatter f;
    f.setMinMumFloatValue(1.0f);
    f.setMaxMumFloatValue(60.0f);
    EXPECT_EQ(f.objectValueForString(QStringLiteral("29.97")), QVariant(29.97f));
    EXPECT_EQ(f.objectValueForString(QStringLiteral("120")), QVariant(60.0f));
    // 120 is lowered to 60, but 0.5 is refused and not raised to 1.
    EXPECT_EQ(f.objectValueForString(QStringLiteral("0.5")), QVariant()) << "integer part must be above 0";
    EXPECT_EQ(f.objectValueForString(QStringLiteral("2x")), QVariant());
    EXPECT_TRUE(f.isPartialStringValid(QStringLiteral("29.")));
    EXPECT_FALSE(f.isPartialStringValid(QStringLiteral("29.9.7")));
}

TEST(Formatters, ResolutionAndFrameRateTexts)
{
    CFResolutionFormatter r;
    EXPECT_EQ(r.objectValueForString(QStringLiteral("1280*720")), QVariant(QStringLiteral("1280*720")));
    EXPECT_EQ(r.objectValueForString(QStringLiteral("0*720")), QVariant());
    EXPECT_EQ(r.objectValueForString(QStringLiteral("1280x720")), QVariant());
    // Text that stops after the separator may stand while typing, but a second separator may not.
    EXPECT_TRUE(r.isPartialStringValid(QStringLiteral("1280*")));
    EXPECT_FALSE(r.isPartialStringValid(QStringLiteral("1280**")));

    CFFrameRateFormatter f;
    EXPECT_TRUE(f.isPartialStringValid(QStringLiteral("29.97 fps")));
    EXPECT_TRUE(f.isPartialStringValid(QStringLiteral("29.97")));
    EXPECT_TRUE(f.isPartialStringValid(QString()));
    EXPECT_FALSE(f.isPartialStringValid(QStringLiteral("29.9.7")));
    EXPECT_FALSE(f.isPartialStringValid(QStringLiteral("29a")));
    EXPECT_EQ(f.objectValueForString(QStringLiteral("25 fps")), QVariant(QStringLiteral("25 fps")));
    EXPECT_EQ(f.objectValueForString(QStringLiteral("-5")), QVariant());
    EXPECT_EQ(f.objectValueForString(QStringLiteral("fast")), QVariant());
}

TEST(CatalogueCategories, SocialNetworkFormats)
{
    EXPECT_EQ(SocialNetworks::socialNetworksFormat(0), 84);
    EXPECT_EQ(SocialNetworks::socialNetworksFormat(2), 86);
    // An index or quality outside the table gives -1, on either side of the range.
    EXPECT_EQ(SocialNetworks::socialNetworksFormat(3), -1);
    EXPECT_EQ(SocialNetworks::socialNetworksFormatWithQuality(1, 2), 100065);
    EXPECT_EQ(SocialNetworks::socialNetworksFormatWithQuality(2, 0), 100069);
    EXPECT_EQ(SocialNetworks::socialNetworksFormatWithQuality(0, 3), -1);
    EXPECT_EQ(SocialNetworks::socialNetworksFormatWithQuality(-1, 0), -1);
}

class MaxFormatID : public FormatsTestSupport::Fixture
{
};

TEST_F(MaxFormatID, WalksTheCategoryTree)
{
    using namespace FormatsTestSupport;
    EncFormatMgr *catalogue = installCatalogue(
        {format(5, QStringLiteral("A")), format(42, QStringLiteral("B"), {{QStringLiteral("Sub"), 201}})});
    // 42 sits in the audio sub-category, so the walk has to go beyond the first top category to
    // find it.
    EXPECT_EQ(Common::maxFormatID(*catalogue, false), 42);
    tagEncodeParamEx p = zeroRecord();
    const FormatItemPtr custom
        = catalogue->addCustomFormatFromItem(catalogue->formatItemForID(5), QStringLiteral("Mine"), p, QByteArray());
    ASSERT_TRUE(custom);
    EXPECT_EQ(Common::maxFormatID(*catalogue, false), 42);
    EXPECT_EQ(Common::maxFormatID(*catalogue, true), custom->iD());

    // A catalogue whose file does not exist holds no formats, and the result is then -1, not 0.
    EncFormatMgr empty(catalogueFolder() + QStringLiteral("/missing.pro"), QString());
    EXPECT_EQ(Common::maxFormatID(empty, true), -1);
}
