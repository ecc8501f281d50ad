/*
 * Checks the rotation record against small grids of numbers, and checks which predicates of an
 * item an edit switches. Each button exists twice, as a change to tagRotationData and as a plain
 * operation on a Grid; the random test applies both side by side and rebuilds the grid from the
 * record after each step. The fixed cases pin the stored numbers as well, because two records can
 * describe one picture: a half turn equals both mirrors. The last test runs a table of single
 * edits over new items.
 */
#include "RotationEdits.h"
#include "IM_MediaItem.h"
#include "WideString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <functional>
#include <random>
#include <vector>

namespace {

// A small picture with every cell different, to tell turns and mirrors apart.
using Grid = std::vector<std::vector<int>>;

Grid sample()
{
    // The sides differ, so a quarter turn shows in the row count as well as in the cells.
    return {{1, 2, 3}, {4, 5, 6}};
}

// Moves cell (r, c) to (c, rows - 1 - r), so 1 2 3 / 4 5 6 becomes 4 1 / 5 2 / 6 3. The grid needs
// at least one row, since the width is read from the first.
Grid turnClockwise(const Grid &g)
{
    const std::size_t rows = g.size(), cols = g.front().size();
    Grid out(cols, std::vector<int>(rows));
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            out[c][rows - 1 - r] = g[r][c];
    return out;
}

Grid mirrorLeftRight(Grid g)
{
    for (auto &row : g)
        std::reverse(row.begin(), row.end());
    return g;
}

Grid mirrorTopBottom(Grid g)
{
    std::reverse(g.begin(), g.end());
    return g;
}

// The picture the record describes: the turns first, then the mirrors.
Grid pictureOf(const tagRotationData &rotation, Grid g)
{
    // Order matters. After flipH and a right turn the record holds angle 3 and flip 1: three turns
    // give 3 6 / 2 5 / 1 4, and the mirror then gives 6 3 / 5 2 / 4 1, the same as mirroring and
    // then turning the sample.
    for (int i = 0; i < RotationEdits::quarterTurns(rotation); ++i)
        g = turnClockwise(g);
    if (RotationEdits::flipsHorizontally(rotation))
        g = mirrorLeftRight(g);
    if (RotationEdits::flipsVertically(rotation))
        g = mirrorTopBottom(g);
    return g;
}

// One button in both forms; the two functions must mean the same move, or the comparison says
// nothing.
struct Operation
{
    const char *name;
    void (*onRecord)(tagRotationData &);
    std::function<Grid(const Grid &)> onPicture;
};

const std::vector<Operation> &operations()
{
    static const std::vector<Operation> ops {
        {"right", RotationEdits::turnClockwise, turnClockwise},
        {"left", RotationEdits::turnAnticlockwise,
         [](const Grid &g) { return turnClockwise(turnClockwise(turnClockwise(g))); }},
        {"flipH", RotationEdits::flipHorizontal, mirrorLeftRight},
        {"flipV", RotationEdits::flipVertical, mirrorTopBottom},
    };
    return ops;
}

} // namespace

// Every button acts on the picture as the user sees it: after any sequence, the record describes
// exactly the picture that applying the same operations one after another gives.
TEST(RotationEdits, RecordFollowsThePictureThroughAnySequence)
{
    // The fixed seed repeats the same sequences on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int run = 0; run < 300; ++run) {
        tagRotationData record {};
        Grid picture = sample();
        std::string trail;
        const int length = 1 + int(random() % 8);
        for (int i = 0; i < length; ++i) {
            const Operation &op = operations().at(random() % operations().size());
            trail += std::string(op.name) + " ";
            op.onRecord(record);
            picture = op.onPicture(picture);
            ASSERT_EQ(pictureOf(record, sample()), picture) << trail;
            ASSERT_LT(record.rotateAngle, 4u) << trail;
            ASSERT_EQ(record.flipFlags & ~3, 0) << trail;
            ASSERT_NE(record.modified, 0) << trail;
            // The sample has 2 rows and its quarter turn 3, so a changed row count means the sides
            // are swapped.
            ASSERT_EQ(RotationEdits::swapsSides(record), picture.size() != sample().size()) << trail;
        }
    }
}

TEST(RotationEdits, FixedSequencesAndReset)
{
    struct Case
    {
        // This pointer type also picks the record's turnClockwise over the Grid function of the
        // same name.
        std::vector<void (*)(tagRotationData &)> steps;
        std::uint32_t angle;
        std::int32_t flips;
    };
    using namespace RotationEdits;
    const std::vector<Case> cases {
        {{turnClockwise}, 1, 0},
        {{turnAnticlockwise}, 3, 0},
        {{turnClockwise, turnClockwise, turnClockwise, turnClockwise}, 0, 0},
        {{flipHorizontal, turnClockwise}, 3, 1}, // a mirrored picture turns the other way underneath
        {{flipHorizontal, flipVertical, turnClockwise}, 1, 3}, // both mirrors are a half turn: no reversal
        {{flipVertical, flipVertical}, 0, 0},
    };
    for (const Case &c : cases) {
        tagRotationData record {};
        for (auto step : c.steps)
            step(record);
        EXPECT_EQ(record.rotateAngle, c.angle);
        EXPECT_EQ(record.flipFlags, c.flips);
        // Holds even where the steps cancel out, as four turns or two equal flips do.
        EXPECT_NE(record.modified, 0);
        resetRotation(record);
        // The byte comparison covers the modified mark too, so a reset must clear that as well.
        const tagRotationData zero {};
        EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
    }
    // A stray angle from an old record still counts modulo four.
    tagRotationData stray {};
    // 5 counts as 1, and one more turn makes 2.
    stray.rotateAngle = 5;
    RotationEdits::turnClockwise(stray);
    EXPECT_EQ(stray.rotateAngle, 2u);
}

// What the edit records change: a fresh item changes nothing; each field moves exactly its predicate.
TEST(EditPredicates, EachFieldMovesItsPredicate)
{
    MediaInfo info;
    info.width = 320;
    info.height = 240;
    info.cropRect = tagRECT {0, 0, 320, 240};
    struct Case
    {
        const char *name;
        std::function<void(IM_MediaItem &)> change;
        bool effect, enhance, audio, cropped;
    };
    // Zero and negative values matter here: volume 0 is a change and not an unset field, while an
    // all-zero crop rectangle is no crop.
    const std::vector<Case> cases {
        {"fresh", [](IM_MediaItem &) {}, false, false, false, false},
        {"never-set crop rectangle", [](IM_MediaItem &i) { i.cropRect() = tagRECT {}; }, false, false, false, false},
        {"brightness", [](IM_MediaItem &i) { i.effect().brightness = -5; }, true, false, false, false},
        {"contrast", [](IM_MediaItem &i) { i.effect().contrast = 1; }, true, false, false, false},
        {"saturation", [](IM_MediaItem &i) { i.effect().saturation = 30; }, true, false, false, false},
        {"deinterlace", [](IM_MediaItem &i) { i.effect().deinterlace = 2; }, true, false, false, false},
        {"reserved", [](IM_MediaItem &i) { i.effect().reserved = 1; }, true, false, false, false},
        {"filter", [](IM_MediaItem &i) { StringToWChar(QStringLiteral("{X}"), i.effect().filterGuid); }, true, false,
         false, false},
        {"enhance", [](IM_MediaItem &i) { i.effect().enhance = 1; }, false, true, false, false},
        {"volume", [](IM_MediaItem &i) { i.effect().volume = 150; }, false, false, true, false},
        {"silenced", [](IM_MediaItem &i) { i.effect().volume = 0; }, false, false, true, false},
        {"crop left", [](IM_MediaItem &i) { i.cropRect().left = 2; }, false, false, false, true},
        {"crop bottom", [](IM_MediaItem &i) { i.cropRect().bottom = 200; }, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IM_MediaItem item(info);
        c.change(item);
        EXPECT_EQ(item.hasEffect(), c.effect);
        EXPECT_EQ(item.hasEnhance(), c.enhance);
        EXPECT_EQ(item.hasAudioChange(), c.audio);
        EXPECT_EQ(item.isCropped(), c.cropped);
    }
}
