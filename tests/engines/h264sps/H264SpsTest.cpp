#include "H264Reordering.h"
#include "SpsCheck.h"
#include "TestBitWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A sequence parameter set written field by field. Each field is written by a function, so that a
// case can put any code in its place: one past its range, one longer than any, or nothing more.
struct SpsFields
{
    using Write = std::function<void(TestBitWriter &)>;
    static Write ue(std::uint64_t value)
    {
        return [=](TestBitWriter &w) { w.ue(value); };
    }
    static Write se(std::int64_t value)
    {
        return [=](TestBitWriter &w) { w.se(value); };
    }

    int profile = 100;
    Write id = ue(0);
    Write chromaFormat = ue(1);
    Write bitDepth = ue(0);
    std::vector<Write> scalingList; // the first 4x4 list's deltas; none: no matrices
    Write frameNumberBits = ue(0);
    int orderType = 1;
    Write orderLsbBits = ue(2);
    Write offsetForNonReference = se(-2);
    std::vector<Write> cycle {se(2), se(4)};
    Write cycleLength; // defaults to the length of `cycle`
    Write referenceFrames = ue(3);
    Write widthInMacroblocks = ue(9); // less one
    Write heightInMacroblocks = ue(7);
    bool cropping = true;
    Write cropRight = ue(3);
    Write cropBottom = ue(2);
    bool hrd = true;
    int schedules = 1;
    Write scheduleCount; // less one; defaults to `schedules`
    Write reorderFrames = ue(2);
    Write bufferedFrames = ue(4);
    bool stop = true; // false: the payload is cut off after the last field

    Bytes nal() const
    {
        TestBitWriter w;
        w.u(std::uint64_t(profile), 8).u(0, 8).u(40, 8);
        id(w);
        if (profile == 100) {
            chromaFormat(w);
            bitDepth(w);
            bitDepth(w);
            w.u(0, 1).u(scalingList.empty() ? 0 : 1, 1);
            if (!scalingList.empty()) {
                w.u(1, 1);
                for (const Write &delta : scalingList)
                    delta(w);
                w.u(0, 7);
            }
        }
        frameNumberBits(w);
        w.ue(std::uint64_t(orderType));
        if (orderType == 0) {
            orderLsbBits(w);
        } else if (orderType == 1) {
            w.u(0, 1);
            offsetForNonReference(w);
            w.se(-1);
            if (cycleLength)
                cycleLength(w);
            else
                w.ue(cycle.size());
            for (const Write &offset : cycle)
                offset(w);
        }
        referenceFrames(w);
        w.u(0, 1);
        widthInMacroblocks(w);
        heightInMacroblocks(w);
        w.u(1, 1).u(1, 1).u(cropping ? 1 : 0, 1); // frames only, direct 8x8, cropping
        if (cropping) {
            w.ue(0);
            cropRight(w);
            w.ue(0);
            cropBottom(w);
        }
        w.u(1, 1).u(0, 1).u(0, 1).u(0, 1).u(0, 1); // VUI: no aspect, overscan, signal type, chroma location
        w.u(1, 1).u(1, 32).u(50, 32).u(1, 1); // timing
        w.u(hrd ? 1 : 0, 1); // NAL HRD
        if (hrd) {
            if (scheduleCount)
                scheduleCount(w);
            else
                w.ue(std::uint64_t(schedules - 1));
            w.u(0x43, 8);
            for (int i = 0; i < schedules; ++i)
                w.ue(9999 + std::uint64_t(i)).ue(19999).u(0, 1); // rate, size, constant
            w.u(0x5ad6, 20); // delay lengths
        }
        w.u(0, 1); // VCL HRD
        if (hrd)
            w.u(0, 1); // low delay
        w.u(0, 1).u(1, 1); // picture structure; restriction
        w.u(1, 1).ue(0).ue(0).ue(11).ue(11);
        reorderFrames(w);
        bufferedFrames(w);
        return w.nal(0x67, stop);
    }
};

// The set as an input of the check: the frames to restate, then the payload.
Bytes checkInput(const Bytes &nal, int frames)
{
    Bytes input {std::uint8_t(frames)};
    input.insert(input.end(), nal.begin() + 1, nal.end());
    return input;
}

std::vector<QString> keptInputs()
{
    std::vector<QString> files;
    for (const char *folder : {"seeds", "found"}) {
        const QDir dir(QStringLiteral(VANTIQA_SPS_INPUTS "/") + QLatin1String(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            files.push_back(dir.filePath(name));
    }
    return files;
}

} // namespace

// Codes at and past the end of their fields' ranges, codes of more leading zeros than any number
// has, and sets cut short: the rewriter takes a set whose every field lies within its range, and
// refuses any other, without computing past an integer's width; FFmpeg reads each set as it does.
TEST(H264Sps, ReadsEveryFieldWithinItsRangeAndRefusesTheRest)
{
    using F = SpsFields;
    struct Case
    {
        const char *name;
        std::function<void(SpsFields &)> change;
        std::optional<int> stated; // nullopt: the set is refused
    };
    constexpr std::uint64_t kUeMax = 0xfffffffe; // 31 leading zeros, then all ones
    constexpr std::int64_t kSeMax = 0x7fffffff;
    const std::vector<Case> cases {
        {"as built", [](F &) {}, 2},
        {"no cropping, HRD or order cycle",
         [](F &f) {
             f.cropping = false;
             f.hrd = false;
             f.orderType = 0;
         },
         2},
        // Signed numbers at the ends of their range: the largest codes a field may hold.
        {"offsets at their ends",
         [](F &f) {
             f.offsetForNonReference = F::se(-kSeMax);
             f.cycle = {F::se(kSeMax), F::se(-kSeMax), F::se(1 << 30)};
         },
         2},
        {"offset code 2^31 - 1", [](F &f) { f.offsetForNonReference = F::ue(0x7fffffff); }, 2},
        {"offset code 2^32 - 1", [](F &f) { f.offsetForNonReference = F::ue(kUeMax + 1); }, std::nullopt},
        {"offset of 32 leading zeros",
         [](F &f) { f.offsetForNonReference = [](TestBitWriter &w) { w.zerosThenOne(32); }; }, std::nullopt},
        {"offset of 40 leading zeros",
         [](F &f) { f.offsetForNonReference = [](TestBitWriter &w) { w.zerosThenOne(40); }; }, std::nullopt},
        {"cycle of 255", [](F &f) { f.cycle.assign(255, F::se(-3)); }, 2},
        {"cycle of 256", [](F &f) { f.cycle.assign(256, F::se(-3)); }, std::nullopt},
        {"cycle length 2^32 - 2", [](F &f) { f.cycleLength = F::ue(kUeMax); }, std::nullopt},
        {"HRD schedules 32", [](F &f) { f.schedules = 32; }, 2},
        {"HRD schedules 33", [](F &f) { f.schedules = 33; }, std::nullopt},
        {"HRD schedules 2^31", [](F &f) { f.scheduleCount = F::ue(0x7fffffff); }, std::nullopt},
        {"HRD schedules 2^32 - 1", [](F &f) { f.scheduleCount = F::ue(kUeMax); }, std::nullopt},
        {"id 31", [](F &f) { f.id = F::ue(31); }, 2},
        {"id 32", [](F &f) { f.id = F::ue(32); }, std::nullopt},
        {"chroma format 3", [](F &f) { f.chromaFormat = [](TestBitWriter &w) { w.ue(3).u(0, 1); }; }, 2},
        {"chroma format 4", [](F &f) { f.chromaFormat = F::ue(4); }, std::nullopt},
        {"bit depth 15", [](F &f) { f.bitDepth = F::ue(7); }, std::nullopt},
        {"scaling deltas at their ends",
         [](F &f) {
             f.scalingList = {F::se(127), F::se(-128), F::se(-7)};
         },
         2},
        {"scaling delta 128", [](F &f) { f.scalingList = {F::se(128)}; }, std::nullopt},
        {"scaling delta -2^31 + 1", [](F &f) { f.scalingList = {F::se(-kSeMax)}; }, std::nullopt},
        {"frame number of 16 bits", [](F &f) { f.frameNumberBits = F::ue(12); }, 2},
        {"frame number of 17 bits", [](F &f) { f.frameNumberBits = F::ue(13); }, std::nullopt},
        {"frame number bits code 2^32 - 2", [](F &f) { f.frameNumberBits = F::ue(kUeMax); }, std::nullopt},
        {"order count of 17 bits",
         [](F &f) {
             f.orderType = 0;
             f.orderLsbBits = F::ue(13);
         },
         std::nullopt},
        {"order type 3", [](F &f) { f.orderType = 3; }, std::nullopt},
        {"reference frames 16", [](F &f) { f.referenceFrames = F::ue(16); }, 2},
        {"reference frames 17", [](F &f) { f.referenceFrames = F::ue(17); }, std::nullopt},
        {"reference frames 2^32 - 2", [](F &f) { f.referenceFrames = F::ue(kUeMax); }, std::nullopt},
        {"width 2^32 - 1 macroblocks", [](F &f) { f.widthInMacroblocks = F::ue(kUeMax); }, std::nullopt},
        {"height 2^31 macroblocks", [](F &f) { f.heightInMacroblocks = F::ue(0x7fffffff); }, std::nullopt},
        {"cropped to one column", [](F &f) { f.cropRight = F::ue(79); }, 2},
        {"cropped to nothing", [](F &f) { f.cropRight = F::ue(80); }, std::nullopt},
        {"cropped to nothing down", [](F &f) { f.cropBottom = F::ue(64); }, std::nullopt},
        {"crop 2^32 - 2", [](F &f) { f.cropBottom = F::ue(kUeMax); }, std::nullopt},
        {"reordering 16", [](F &f) { f.reorderFrames = F::ue(16); }, 16},
        {"reordering 17", [](F &f) { f.reorderFrames = F::ue(17); }, std::nullopt},
        {"reordering 2^32 - 2", [](F &f) { f.reorderFrames = F::ue(kUeMax); }, std::nullopt},
        {"buffer 2^31 frames", [](F &f) { f.bufferedFrames = F::ue(0x80000000); }, std::nullopt},
        {"cut in the buffer's code",
         [](F &f) {
             f.bufferedFrames = [](TestBitWriter &w) { w.u(0, 3); };
             f.stop = false;
         },
         std::nullopt},
        {"cut before the reordering",
         [](F &f) {
             f.reorderFrames = f.bufferedFrames = [](TestBitWriter &) {};
             f.stop = false;
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpsFields fields;
        c.change(fields);
        const Bytes nal = fields.nal();
        EXPECT_EQ(H264Reordering::stated(nal.data(), nal.size()), c.stated);
        for (const int frames : {0, 5, 16}) {
            const QByteArray restated = H264Reordering::restated(nal.data(), nal.size(), frames);
            EXPECT_EQ(restated.isEmpty(), !c.stated) << frames;
            const Bytes input = checkInput(nal, frames);
            EXPECT_EQ(SpsCheck::disagreement(input.data(), input.size()), std::string()) << frames;
        }
    }
}

// Every input kept from fuzzing (the seeds, sets of generated clips and the cases above, and each
// input a run found wrong) reads as FFmpeg reads it.
TEST(H264Sps, KeptInputsReadAsFFmpegReadsThem)
{
    const std::vector<QString> files = keptInputs();
    ASSERT_GE(files.size(), 10u);
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray input = file.readAll();
        EXPECT_EQ(SpsCheck::disagreement(reinterpret_cast<const std::uint8_t *>(input.constData()),
                                         std::size_t(input.size())),
                  std::string())
            << QFileInfo(path).fileName().toStdString();
    }
}

// The sets libx264 writes (kept from generated clips: HRD, scaling matrices, colours, fields, 4:4:4
// and 4:2:2, grey, Baseline, cropping) come out byte for byte as they were when restated with the
// reordering they state, and state any other number of frames when asked to.
TEST(H264Sps, RestatesTheSetsOfAnEncoderAsTheyWere)
{
    const QDir dir(QStringLiteral(VANTIQA_SPS_INPUTS "/seeds"));
    const QStringList names = dir.entryList({QStringLiteral("x264-*")}, QDir::Files);
    ASSERT_GE(names.size(), 10);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray nal = char(0x67) + file.readAll().mid(1);
        const auto *data = reinterpret_cast<const std::uint8_t *>(nal.constData());
        const std::size_t size = std::size_t(nal.size());
        const std::optional<int> stated = H264Reordering::stated(data, size);
        ASSERT_TRUE(stated);
        EXPECT_EQ(H264Reordering::restated(data, size, *stated).toHex().toStdString(), nal.toHex().toStdString());
        for (int frames = 0; frames <= 16; ++frames) {
            const QByteArray restated = H264Reordering::restated(data, size, frames);
            EXPECT_EQ(H264Reordering::stated(reinterpret_cast<const std::uint8_t *>(restated.constData()),
                                             std::size_t(restated.size())),
                      frames);
        }
    }
}
