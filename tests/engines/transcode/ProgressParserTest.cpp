/*
 * Feeds key=value progress text to a parser and checks the blocks it returns. Lines gather in the
 * parser across feed calls until a progress= line closes the block.
 */
#include "FFmpegProgressParser.h"

#include <gtest/gtest.h>

TEST(ProgressParser, BlocksArriveInAnyPieces)
{
    FFmpegProgressParser parser;
    // Both time keys carry microseconds here: 400000 gives an outTime of 0.4 seconds.
    const QByteArray text = "frame=10\nout_time_us=400000\nout_time_ms=400000\ntotal_size=1234\nspeed=2.5x\n"
                            "progress=continue\nframe=25\nout_time_us=1000000\nspeed=N/A\nprogress=end\n";
    QList<FFmpegProgressParser::Block> blocks;
    // One byte at a time: a block is reported only once its closing line is complete.
    for (char c : text) {
        if (auto block = parser.feed(QByteArray(1, c)))
            blocks.append(*block);
    }
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_DOUBLE_EQ(blocks[0].outTime, 0.4);
    EXPECT_DOUBLE_EQ(blocks[0].speed, 2.5);
    EXPECT_EQ(blocks[0].totalSize, 1234);
    EXPECT_FALSE(blocks[0].ended);
    EXPECT_DOUBLE_EQ(blocks[1].outTime, 1.0);
    EXPECT_EQ(blocks[1].speed, 0) << "N/A is unknown";
    EXPECT_TRUE(blocks[1].ended);
}

TEST(ProgressParser, UnknownTimesAndNoise)
{
    FFmpegProgressParser parser;
    auto block = parser.feed("out_time_us=N/A\nnonsense\n=x\nprogress=continue\n");
    ASSERT_TRUE(block);
    // An unknown time reads as negative, which keeps it apart from a real 0.
    EXPECT_LT(block->outTime, 0);
    // Several blocks in one piece: the last one counts.
    block = parser.feed("out_time_us=1000\nprogress=continue\nout_time_us=2000\nprogress=continue\r\n");
    ASSERT_TRUE(block);
    EXPECT_DOUBLE_EQ(block->outTime, 0.002);
    // Without a progress= line the block stays open, so nothing is returned.
    EXPECT_FALSE(parser.feed("out_time_us=3000\n"));
}
