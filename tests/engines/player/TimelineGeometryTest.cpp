#include "EffectPlayerGeometry.h"
#include "TrimTimeline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each pair is a start and a length, not a start and an end: {5, 3} keeps 5 to 8 s.
QList<TrimSectionPtr> sections(std::initializer_list<std::pair<double, double>> spans)
{
    QList<TrimSectionPtr> list;
    for (const auto &[start, length] : spans)
        list.append(TrimSection::create(start, length));
    return list;
}

bool sameRect(const tagRECT &a, const tagRECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(TrimTimeline, VirtualLengthIsTheSumOfTheKeptSections)
{
    struct Case
    {
        const char *name;
        QList<TrimSectionPtr> sections;
        double sourceLength;
        double virtualLength;
        bool trimmed;
    };
    // {8, 5} would run to 13 s, so only 8 to 10 counts and 2 s are left. The halves {0, 4.08} and
    // {4.08, 5.92} touch and together cover all 10 s, so that line does not count as trimmed
    // although it has two sections.
    const Case cases[] = {
        {"no sections: the whole source", {}, 10, 10, false},
        {"one section over the whole source", sections({{0, 10}}), 10, 10, false},
        {"two sections", sections({{1, 2}, {5, 3}}), 10, 5, true},
        {"a section past the end is cut at the end", sections({{8, 5}}), 10, 2, true},
        {"empty sections are left out", sections({{2, 0}, {3, 1}}), 10, 1, true},
        {"only empty sections: the whole source", sections({{2, 0}}), 10, 10, false},
        // The two halves of a cut play on through the cut, as the file does.
        {"the halves of a cut", sections({{0, 4.08}, {4.08, 5.92}}), 10, 10, false},
        {"sections that follow on", sections({{1, 2}, {3, 2}, {7, 1}}), 10, 5, true},
    };
    for (const Case &c : cases) {
        const TrimTimeline line(c.sections, c.sourceLength);
        EXPECT_DOUBLE_EQ(line.virtualLength(), c.virtualLength) << c.name;
        EXPECT_EQ(line.isTrimmed(), c.trimmed) << c.name;
    }
    // 1 to 3 and 3 to 5 touch and become one span of 4 s, so three sections give two spans.
    const TrimTimeline joined(sections({{1, 2}, {3, 2}, {7, 1}}), 10);
    ASSERT_EQ(joined.spans().size(), 2);
    EXPECT_DOUBLE_EQ(joined.spans().first().length, 4);
    // A span does not include its own end: 3.99 is still in the first, exactly 4 is already the
    // start of the second.
    EXPECT_EQ(joined.spanAt(3.99), 0);
    EXPECT_EQ(joined.spanAt(4), 1);
    EXPECT_DOUBLE_EQ(joined.virtualStartOf(1), 4);
}

TEST(TrimTimeline, MapsBetweenVirtualAndRealTime)
{
    // Kept: 1..3 and 5..8, played in that order; a later section may also come first.
    const TrimTimeline line(sections({{1, 2}, {5, 3}}), 10);
    struct Case
    {
        double virtualTime;
        double realTime;
    };
    // Times outside the line hold at its ends, 1 and 8. At the joint, virtual 2 gives 5, the start
    // of the second section, and not 3, the end of the first. Virtual 4.25 is 2.25 s into the
    // second section: 5 + 2.25 = 7.25.
    const Case forward[] = {{-4, 1}, {0, 1}, {1.5, 2.5}, {2, 5}, {4.25, 7.25}, {5, 8}, {99, 8}};
    for (const Case &c : forward)
        EXPECT_DOUBLE_EQ(line.realFromVirtual(c.virtualTime), c.realTime) << "virtual " << c.virtualTime;

    // The fields stay in the order virtual, real, though the real time is now the input. Real 4
    // lies in the gap and goes to the next kept start, virtual 2; 0.5 goes to 0, and 9.5, after
    // everything kept, to the full length 5.
    const Case backward[] = {{1.5, 2.5}, {2, 5}, {3, 6}, {0, 0.5}, {2, 4}, {5, 9.5}, {0, 1}};
    for (const Case &c : backward)
        EXPECT_DOUBLE_EQ(line.virtualFromReal(c.realTime), c.virtualTime) << "real " << c.realTime;

    // Virtual time follows the list and not the source: 5 to 8 plays first as 0 to 3, then 1 to 3
    // as 3 to 5. Real 2.5 is 1.5 s into the later part, so 3 + 1.5 = 4.5.
    const TrimTimeline reordered(sections({{5, 3}, {1, 2}}), 10);
    EXPECT_DOUBLE_EQ(reordered.realFromVirtual(3.5), 1.5);
    EXPECT_DOUBLE_EQ(reordered.virtualFromReal(2.5), 4.5);
    EXPECT_DOUBLE_EQ(reordered.virtualFromReal(4), 0); // not kept: the next kept part is the first section
}

TEST(TrimTimeline, EditListNamesThePathByItsByteLength)
{
    const TrimTimeline line(sections({{1, 2}, {5, 0.5}}), 10);
    // Comma and semicolon separate fields and segments in an EDL, so the path is given with its
    // length in front. That length counts UTF-8 bytes: é takes two, and counting QString
    // characters would come out one short.
    const QString path = QStringLiteral("/tmp/a,b;c%1 é.mp4");
    const QString prefix = QStringLiteral("%") + QString::number(path.toUtf8().size()) + QStringLiteral("%") + path;
    EXPECT_EQ(line.edlUrl(path),
              QStringLiteral("edl://") + prefix + QStringLiteral(",start=1.000000,length=2.000000;") + prefix
                  + QStringLiteral(",start=5.000000,length=0.500000"));
    // mpv reads the times on the file's own clock: an MPEG stream's starts late.
    EXPECT_EQ(line.edlUrl(path, 0.528033),
              QStringLiteral("edl://") + prefix + QStringLiteral(",start=1.528033,length=2.000000;") + prefix
                  + QStringLiteral(",start=5.528033,length=0.500000"));
}

TEST(EffectPlayerGeometry, DisplayRegionFitsThePictureCentred)
{
    struct Case
    {
        QSize view;
        QSize picture;
        tagRECT region;
    };
    // 1280x720 fitted to a width of 400 is 225 high. Of the 75 rows left over 37 go above, so the
    // picture ends at 37 + 225 = 262. 300x600 fitted to a height of 300 is 150 wide, with 125 on
    // each side.
    const Case cases[] = {
        {{400, 300}, {1280, 720}, {0, 37, 400, 262}}, // wider picture: bars above and below
        {{400, 300}, {300, 600}, {125, 0, 275, 300}}, // taller picture: bars at the sides
        {{320, 180}, {1920, 1080}, {0, 0, 320, 180}}, // same shape: the whole view
        {{320, 180}, {0, 0}, {0, 0, 0, 0}}, // no picture
        {{0, 0}, {640, 480}, {0, 0, 0, 0}}, // no view
    };
    for (const Case &c : cases) {
        const tagRECT got = EffectPlayerGeometry::displayRegion(c.view, c.picture);
        EXPECT_TRUE(sameRect(got, c.region)) << c.view.width() << "x" << c.view.height() << " " << got.left << ","
                                             << got.top << "," << got.right << "," << got.bottom;
    }
}

TEST(EffectPlayerGeometry, CropRectIsOrderedAndKeptInsideThePicture)
{
    const QSize picture(640, 480);
    struct Case
    {
        tagRECT in;
        bool valid;
        tagRECT out;
    };
    // The last rectangle is compared only where a result is expected; the refused cases leave it
    // empty.
    const Case cases[] = {
        {{10, 20, 300, 200}, true, {10, 20, 300, 200}},
        {{300, 200, 10, 20}, true, {10, 20, 300, 200}}, // corners swapped
        {{-50, -10, 700, 900}, true, {0, 0, 640, 480}}, // larger than the picture
        {{600, 400, 900, 900}, true, {600, 400, 640, 480}},
        {{700, 10, 900, 100}, false, {}}, // wholly right of the picture
        {{10, 10, 10, 100}, false, {}}, // no width
    };
    for (const Case &c : cases) {
        const std::optional<tagRECT> got = EffectPlayerGeometry::clampedCropRect(c.in, picture);
        ASSERT_EQ(got.has_value(), c.valid) << c.in.left << "," << c.in.top;
        if (got) {
            EXPECT_TRUE(sameRect(*got, c.out))
                << got->left << "," << got->top << "," << got->right << "," << got->bottom;
        }
    }
}

TEST(EffectPlayerGeometry, WatermarkPlaceRoundTripsThroughFractions)
{
    const QSize output(1280, 720);
    const std::optional<tagFRECT> stored = EffectPlayerGeometry::watermarkPosition({100, 50, 420, 230}, output);
    ASSERT_TRUE(stored);
    EXPECT_FLOAT_EQ(stored->left, 100.0f / 1280);
    EXPECT_FLOAT_EQ(stored->bottom, 230.0f / 720);
    // Getting the same whole pixels back shows that float fractions do not shift an edge by
    // rounding.
    EXPECT_TRUE(sameRect(EffectPlayerGeometry::watermarkPixelRect(*stored, output), {100, 50, 420, 230}));
    // The same place on a smaller output scales with it.
    EXPECT_TRUE(sameRect(EffectPlayerGeometry::watermarkPixelRect(*stored, {640, 360}), {50, 25, 210, 115}));
    // Never placed: a default corner place.
    EXPECT_TRUE(sameRect(EffectPlayerGeometry::watermarkPixelRect({}, output), {0, 0, 320, 180}));
    // Outside the picture: refused.
    EXPECT_FALSE(EffectPlayerGeometry::watermarkPosition({1300, 10, 1400, 100}, output));
    // A default QSize is -1 x -1, so this checks an output without a valid size.
    EXPECT_FALSE(EffectPlayerGeometry::watermarkPosition({0, 0, 10, 10}, QSize()));
}

TEST(EffectPlayerGeometry, RenderSizeFitsTheBoundsWithEvenSides)
{
    // 1080x1920 fitted to a height of 540 is 303.75 wide, which becomes the even 304. 641x361
    // already fits, but its odd sides go up to 642x362.
    EXPECT_EQ(EffectPlayerGeometry::fittedEvenSize({1920, 1080}, {960, 540}), QSize(960, 540));
    EXPECT_EQ(EffectPlayerGeometry::fittedEvenSize({320, 240}, {960, 540}), QSize(320, 240)); // never enlarged
    EXPECT_EQ(EffectPlayerGeometry::fittedEvenSize({1080, 1920}, {960, 540}), QSize(304, 540));
    EXPECT_EQ(EffectPlayerGeometry::fittedEvenSize({641, 361}, {960, 540}), QSize(642, 362));
}
