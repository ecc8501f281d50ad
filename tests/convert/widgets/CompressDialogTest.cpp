#include "VCompressWndCtrl.h"

#include "ConvertFormatApplication.h"
#include "ConvertTestSupport.h"
#include "DialogTestSupport.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MediaItemView.h"
#include "MediaItemViewCtr.h"
#include "TextFormatting.h"
#include "VCompressSettingModel.h"
#include "VCompressSettingViewCtrl.h"
#include "tagEncodeParamEx.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

using ConvertTestSupport::ConvertFixture;
using DialogTestSupport::whenModal;
using Model = VCompressSettingModel;

namespace {

const QString kBitRate = QString::fromLatin1(Model::kBitRateKey);
const QString kWidth = QString::fromLatin1(Model::kWidthKey);
const QString kHeight = QString::fromLatin1(Model::kHeightKey);
const QString kSize = QString::fromLatin1(Model::kFileSizeKey);

// An item of `length` seconds whose source file holds `bytes` (sparse), as a row's MP4 format gives it.
IM_MediaItemPtr sizedItem(const QTemporaryDir &dir, const QString &name, qint64 bytes, double length)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
        return nullptr;
    IM_MediaItemPtr item = ConvertTestSupport::fakeItem(path, length);
    item->setFormatId(47);
    tagEncodeParamEx &param = *item->encodeParam();
    param.VideoParam.VideoWidth = 320;
    param.VideoParam.VideoHeight = 240;
    param.VideoParam.VideoFramerate = 25;
    param.AudioParam.AudioSampleRate = 44100;
    param.AudioParam.AudioChnanel = 2;
    param.AudioParam.AudioBitrate = 128000;
    return item;
}

// A 100-second MP4 item whose source file holds 250 MB (sparse: nothing is written).
class CompressDialog : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("movie.mp4"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(250000000));
        file.close();
        item = ConvertTestSupport::fakeItem(path, 100.0);
        item->setFormatId(47);
        // The record a row's format gives it: 320x240 at 25 fps, AAC stereo.
        tagEncodeParamEx &param = *item->encodeParam();
        param.VideoParam.VideoWidth = 320;
        param.VideoParam.VideoHeight = 240;
        param.VideoParam.VideoFramerate = 25;
        param.AudioParam.AudioSampleRate = 44100;
        param.AudioParam.AudioChnanel = 2;
        param.AudioParam.AudioBitrate = 128000;
    }

    qint64 bitRateFor(qint64 size) const { return Extended::estimatedBitRateWithFileSize(*item, size); }

    QTemporaryDir dir;
    IM_MediaItemPtr item;
};

void chooseResolution(QComboBox &list, const QString &title)
{
    const int index = list.findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    list.setCurrentIndex(index);
    Q_EMIT list.activated(index);
}

} // namespace

TEST(CompressSettingRules, SizesUnitsAndTheFieldsForm)
{
    struct ToUnit
    {
        qint64 bytes;
        double value;
        Model::Unit unit;
    };
    const ToUnit toUnit[] = {
        {0, 0, Model::MB},
        {-5, 0, Model::MB},
        {900, 0.9, Model::KB},
        {999999, 999.999, Model::KB},
        {1000000, 1, Model::MB},
        {250000000, 250, Model::MB},
        {999999999, 999.999999, Model::MB},
        {1000000000, 1, Model::GB},
    };
    for (const ToUnit &row : toUnit) {
        Model::Unit unit = Model::KB;
        EXPECT_DOUBLE_EQ(Model::convertSizeToDouble(row.bytes, &unit), row.value) << row.bytes;
        EXPECT_EQ(unit, row.unit) << row.bytes;
    }
    EXPECT_EQ(Model::convertSizeFromDouble(1.5, Model::GB), 1500000000);
    EXPECT_EQ(Model::convertSizeFromDouble(0.9, Model::KB), 900);
    // Any number of digits may be typed: the byte count saturates instead of overflowing.
    EXPECT_EQ(Model::convertSizeFromDouble(1e30, Model::GB), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Model::unitFromString(Model::unitToString(Model::GB)), Model::GB);
    EXPECT_EQ(Model::unitFromString(QStringLiteral("TB")), Model::MB);

    struct Text
    {
        const char *text;
        bool accepted;
    };
    const Text texts[]
        = {{"", true},     {"12", true},  {"12.", true},  {"12.5", true},   {".5", true},   {"12.34", false},
           {"abc", false}, {"-1", false}, {"1e3", false}, {"1,000", false}, {" 12", false}, {"1.2.3", false}};
    for (const Text &row : texts)
        EXPECT_EQ(Model::isAcceptableSizeText(QString::fromLatin1(row.text)), row.accepted) << row.text;
}

TEST_F(CompressDialog, ModelStartsAtTheLargestSizeAndKeepsSizesInBounds)
{
    Model model;
    model.setMediaItem(item);
    const qint64 largest = model.largestSize(), smallest = model.smallestSize();
    ASSERT_EQ(largest, 250000000);
    ASSERT_GT(smallest, 0);
    ASSERT_LT(smallest, largest);
    EXPECT_EQ(model.fileSize(), largest);
    EXPECT_EQ(model.sizeText(), QStringLiteral("250.0"));
    EXPECT_EQ(model.unitText(), QStringLiteral("MB"));
    EXPECT_EQ(model.sliderValue(), 100);
    EXPECT_EQ(model.qualityString(), QStringLiteral("High Quality"));
    EXPECT_EQ(model.compressPercent(), 0);
    EXPECT_EQ(model.bitRate(), bitRateFor(largest));
    // The MP4 format follows the source's size unless told otherwise.
    EXPECT_EQ(model.resolutionTitle(), Localizer::string(QStringLiteral("Smart Fit")));
    EXPECT_FALSE(model.compressParam().contains(kWidth));

    model.setSliderValue(50);
    // The middle, as the field shows it (to a tenth of a MB, rounded down).
    EXPECT_EQ(model.fileSize(), (smallest + (largest - smallest) / 2) / 100000 * 100000);
    EXPECT_EQ(model.sizeText(), QString::number(double(model.fileSize()) / 1e6, 'f', 1));
    EXPECT_EQ(model.qualityString(), QStringLiteral("Medium Quality"));
    EXPECT_EQ(model.bitRate(), bitRateFor(model.fileSize()));

    struct Typed
    {
        QString text;
        Model::SizeEdit result;
        qint64 size; // -1: unchanged
    };
    const qint64 before = model.fileSize();
    const Typed typed[] = {
        {QStringLiteral("200"), Model::SizeEdit::Taken, 200000000},
        {QStringLiteral("9999"), Model::SizeEdit::Bounded, largest},
        {QStringLiteral("0"), Model::SizeEdit::Bounded, smallest},
        {QStringLiteral("abc"), Model::SizeEdit::Refused, -1},
        {QStringLiteral(""), Model::SizeEdit::Refused, -1},
        {QStringLiteral("-100"), Model::SizeEdit::Refused, -1},
        {QStringLiteral("999999999999999999999999"), Model::SizeEdit::Bounded, largest},
    };
    for (const Typed &row : typed) {
        model.setSliderValue(50); // back to the middle, in MB
        ASSERT_EQ(model.fileSize(), before);
        EXPECT_EQ(model.setTypedSize(row.text), row.result) << row.text.toStdString();
        EXPECT_EQ(model.fileSize(), row.size < 0 ? before : row.size) << row.text.toStdString();
        EXPECT_EQ(model.bitRate(), bitRateFor(model.fileSize())) << row.text.toStdString();
    }
    model.setTypedSize(QStringLiteral("187.5"));
    EXPECT_EQ(model.compressPercent(), 25);
}

// What the user does in the window, and the size (and so the bit rate) the row gets.
TEST_F(CompressDialog, WindowReturnsTheChosenSizeOnlyOnOk)
{
    enum class Act { TypeThenOk, TypeThenReturn, SliderThenOk, SliderResetOk, Escape, CloseBox };
    struct Row
    {
        Act act;
        const char *typed;
        int expectedCode;
        qint64 size; // what the user asked for, before the bounds; kSlider: where the slider put it
    };
    constexpr qint64 kSlider = -1;
    const Row rows[] = {
        {Act::TypeThenOk, "200", 1, 200000000},
        {Act::TypeThenReturn, "120.5", 1, 120500000},
        {Act::TypeThenOk, "9999", 1, 9999000000},
        {Act::TypeThenOk, "0", 1, 0},
        {Act::TypeThenOk, "abc", 1, 250000000}, // letters never reach the field
        {Act::TypeThenOk, "12.34", 1, 12300000}, // nor does a second decimal
        {Act::SliderThenOk, nullptr, 1, kSlider},
        {Act::SliderResetOk, nullptr, 1, 250000000},
        {Act::Escape, "200", 0, 0},
        {Act::CloseBox, "200", 0, 0},
    };
    for (const Row &row : rows) {
        VCompressWndCtrl window;
        qint64 sliderSize = 0;
        QString shownField;
        whenModal<VCompressWndCtrl>([&](VCompressWndCtrl &w) {
            VCompressSettingViewCtrl &view = *w.settingView();
            QLineEdit &field = *view.sizeField();
            EXPECT_EQ(field.text(), QStringLiteral("250.0"));
            EXPECT_EQ(view.unitLabel()->text(), QStringLiteral("MB"));
            if (row.typed) {
                field.selectAll();
                QTest::keyClicks(&field, QString::fromLatin1(row.typed));
                shownField = field.text();
            }
            switch (row.act) {
            case Act::TypeThenOk:
                w.okButton()->click();
                break;
            case Act::TypeThenReturn:
                QTest::keyClick(&field, Qt::Key_Return);
                break;
            case Act::SliderThenOk:
            case Act::SliderResetOk:
                view.slider()->setValue(30);
                sliderSize = view.model().fileSize();
                if (row.act == Act::SliderResetOk)
                    w.resetButton()->click();
                w.okButton()->click();
                break;
            case Act::Escape:
                QTest::keyClick(&w, Qt::Key_Escape);
                break;
            case Act::CloseBox:
                w.close();
                break;
            }
        });
        const int code = window.runModalWithMediaItem(item);
        EXPECT_EQ(code, row.expectedCode) << int(row.act) << " " << (row.typed ? row.typed : "");
        if (code != 1)
            continue;
        const VCompressSettingModel &model = window.settingView()->model();
        const qint64 expected
            = row.size == kSlider ? sliderSize : std::clamp(row.size, model.smallestSize(), model.largestSize());
        const QVariantMap param = window.compressParam();
        EXPECT_EQ(model.fileSize(), expected)
            << int(row.act) << " " << (row.typed ? row.typed : "") << " field showed " << shownField.toStdString();
        EXPECT_EQ(param.value(kBitRate).toLongLong(), bitRateFor(expected));
    }
}

TEST_F(CompressDialog, ResolutionChoiceAndEarlierSettingsComeBack)
{
    const QString smartFit = Localizer::string(QStringLiteral("Smart Fit"));
    {
        VCompressWndCtrl window;
        whenModal<VCompressWndCtrl>([&](VCompressWndCtrl &w) {
            chooseResolution(*w.settingView()->resolutionList(), QStringLiteral("1280*720"));
            w.okButton()->click();
        });
        ASSERT_EQ(window.runModalWithMediaItem(item), 1);
        const QVariantMap param = window.compressParam();
        EXPECT_EQ(param.value(kWidth).toInt(), 1280);
        EXPECT_EQ(param.value(kHeight).toInt(), 720);

        whenModal<VCompressWndCtrl>([&](VCompressWndCtrl &w) {
            chooseResolution(*w.settingView()->resolutionList(), smartFit);
            w.okButton()->click();
        });
        ASSERT_EQ(window.runModalWithMediaItem(item), 1);
        EXPECT_FALSE(window.compressParam().contains(kWidth));
        EXPECT_FALSE(window.compressParam().contains(kHeight));
    }

    // A row compressed before opens with its own settings; OK without a change keeps them.
    struct Row
    {
        QVariantMap earlier;
        QString shownResolution;
    };
    const int bitRate = int(bitRateFor(150000000));
    const Row rows[] = {
        {{{kBitRate, bitRate}, {kWidth, 854}, {kHeight, 480}}, QStringLiteral("854*480")},
        {{{kBitRate, bitRate}}, smartFit},
        // A size the format does not list stays the user's.
        {{{kBitRate, bitRate}, {kWidth, 1000}, {kHeight, 500}}, QStringLiteral("1000*500")},
    };
    for (const Row &row : rows) {
        VCompressWndCtrl window;
        window.setCompressParam(row.earlier);
        QString shown;
        whenModal<VCompressWndCtrl>([&](VCompressWndCtrl &w) {
            shown = w.settingView()->resolutionList()->currentText();
            w.okButton()->click();
        });
        ASSERT_EQ(window.runModalWithMediaItem(item), 1);
        EXPECT_EQ(shown, row.shownResolution);
        QVariantMap back = window.compressParam();
        // The size the bit rate gives comes back with it.
        EXPECT_EQ(back.take(kSize).toLongLong(), window.settingView()->model().fileSize());
        EXPECT_EQ(back, row.earlier) << row.shownResolution.toStdString();
    }
}

// The step buttons move the size by one step of its unit; going down below a unit's first whole
// number steps into the unit below.
TEST_F(CompressDialog, StepButtonsFollowTheUnitOfTheSize)
{
    // 2 GB over a thousandth of a second: the smallest size is a few bytes.
    const IM_MediaItemPtr big = sizedItem(dir, QStringLiteral("big.mp4"), 2000000000, 0.001);
    ASSERT_TRUE(big);
    Model model;
    model.setMediaItem(big);
    ASSERT_LT(model.smallestSize(), 800);
    struct Row
    {
        qint64 from;
        bool increase;
        qint64 to;
        const char *text;
        const char *unit;
    };
    const qint64 largest = model.largestSize();
    const Row rows[] = {
        {1000000000, false, 999000000, "999.0", "MB"},
        {1050000000, false, 999000000, "999.0", "MB"},
        {1500000000, false, 1400000000, "1.4", "GB"},
        {1500000000, true, 1600000000, "1.6", "GB"},
        {1950000000, true, largest, "2.0", "GB"},
        {250000000, false, 249000000, "249.0", "MB"},
        {250000000, true, 251000000, "251.0", "MB"},
        {1000000, false, 999000, "999.0", "KB"},
        {5000, true, 6000, "6.0", "KB"},
        {1500, false, 1400, "1.4", "KB"},
        {900, false, 800, "0.8", "KB"},
    };
    for (const Row &row : rows) {
        model.setCompressParam({{kSize, row.from}});
        ASSERT_EQ(model.fileSize(), row.from);
        EXPECT_TRUE(model.stepFileSize(row.increase)) << row.from;
        EXPECT_EQ(model.fileSize(), row.to) << row.from << (row.increase ? " up" : " down");
        EXPECT_EQ(model.sizeText(), QString::fromLatin1(row.text)) << row.from;
        EXPECT_EQ(model.unitText(), QString::fromLatin1(row.unit)) << row.from;
        EXPECT_EQ(model.bitRate(), Extended::estimatedBitRateWithFileSize(*big, row.to));
    }
    // At the bounds nothing moves.
    model.setCompressParam({{kSize, largest}});
    EXPECT_FALSE(model.stepFileSize(true));
    model.setCompressParam({{kSize, model.smallestSize()}});
    EXPECT_FALSE(model.stepFileSize(false));
    EXPECT_EQ(model.fileSize(), model.smallestSize());

    // The buttons of the view do the same and show it; each is off at its bound.
    VCompressSettingViewCtrl view(0);
    view.setMediaItem(item);
    EXPECT_FALSE(view.increaseButton()->isEnabled());
    view.decreaseButton()->click();
    EXPECT_EQ(view.model().fileSize(), 249000000);
    EXPECT_EQ(view.sizeField()->text(), QStringLiteral("249.0"));
    EXPECT_TRUE(view.increaseButton()->isEnabled());
    view.increaseButton()->click();
    EXPECT_EQ(view.model().fileSize(), 250000000);
}

// A size typed in the dialog stays in the unit it was typed in, and the row then shows that size.
TEST_F(CompressDialog, ATypedSizeKeepsItsUnitAndTheRowShowsIt)
{
    const IM_MediaItemPtr small = sizedItem(dir, QStringLiteral("small.mp4"), 2000000, 10.0);
    ASSERT_TRUE(small);
    VCompressWndCtrl window;
    QString field, unit;
    whenModal<VCompressWndCtrl>([&](VCompressWndCtrl &w) {
        VCompressSettingViewCtrl &view = *w.settingView();
        EXPECT_EQ(view.unitLabel()->text(), QStringLiteral("MB"));
        view.sizeField()->selectAll();
        QTest::keyClicks(view.sizeField(), QStringLiteral("0.8"));
        view.endEditing();
        field = view.sizeField()->text();
        unit = view.unitLabel()->text();
        w.okButton()->click();
    });
    ASSERT_EQ(window.runModalWithMediaItem(small), 1);
    EXPECT_EQ(field + QLatin1Char(' ') + unit, QStringLiteral("0.8 MB"));
    const QVariantMap param = window.compressParam();
    EXPECT_EQ(param.value(kSize).toLongLong(), 800000);
    EXPECT_EQ(param.value(kBitRate).toLongLong(), Extended::estimatedBitRateWithFileSize(*small, 800000));
    EXPECT_EQ(Model::targetSize(*small, param), 800000);

    const MediaItemViewCtrPtr row = MediaItemViewCtr::create(small);
    ConvertFormatApplication::setCompressionInfo(*row, param);
    EXPECT_EQ(row->compressTargetSize(), 800000);
    EXPECT_EQ(row->details().dstSize, convertSizeToMacOSString(800000));
    // Opened again, the dialog starts at the size chosen.
    VCompressWndCtrl again;
    again.setCompressParam(row->compressParam());
    whenModal<VCompressWndCtrl>([&](VCompressWndCtrl &w) {
        field = w.settingView()->sizeField()->text() + QLatin1Char(' ') + w.settingView()->unitLabel()->text();
        w.okButton()->click();
    });
    ASSERT_EQ(again.runModalWithMediaItem(small), 1);
    EXPECT_EQ(field, QStringLiteral("800.0 KB"));
    EXPECT_EQ(again.compressParam().value(kSize).toLongLong(), 800000);
    // Without a size a dictionary's target is what its bit rate gives over the length with the sound.
    EXPECT_EQ(Model::targetSize(*small, {{kBitRate, 512}}), (512000 + 128000) * 10 / 8);
    EXPECT_EQ(Model::targetSize(*small, {}), 0);
}

// The row's Target follows each choice made in its dialog at once: it is the size the conversion
// aims at, so an older one left on the row would promise a file the conversion does not write.
TEST_F(CompressDialog, TheRowsTargetIsTheSizeLastChosen)
{
    // 1.6 MB over 5 s: its sizes run from 30 % of the source (480 KB) to the source's own.
    const IM_MediaItemPtr small = sizedItem(dir, QStringLiteral("target.mp4"), 1600000, 5.0);
    ASSERT_TRUE(small);
    const MediaItemViewCtrPtr row = MediaItemViewCtr::create(small);
    MediaItemView view(row);
    for (const qint64 chosen : {qint64(1400000), qint64(498900), qint64(1200000)}) {
        SCOPED_TRACE(chosen);
        Model model;
        model.setMediaItem(small);
        ASSERT_LT(model.smallestSize(), 498900);
        model.setCompressParam({{kSize, chosen}});
        ASSERT_EQ(model.fileSize(), chosen);
        ConvertFormatApplication::setCompressionInfo(*row, model.compressParam());
        EXPECT_EQ(row->compressTargetSize(), chosen);
        EXPECT_EQ(view.detailText(QStringLiteral("dstSize")), convertSizeToMacOSString(chosen));
    }
}

// A source already at its smallest useful size takes no other: the view says so and why, rather
// than moving nothing when the user asks for less.
TEST_F(CompressDialog, ASourceAtItsSmallestSaysWhyNoSmallerSizeIsTaken)
{
    // A few kilobytes over 100 s: less than the lowest rate gives, so the size cannot go down.
    const IM_MediaItemPtr tiny = sizedItem(dir, QStringLiteral("tiny.mp4"), 498900, 100.0);
    ASSERT_TRUE(tiny);
    VCompressSettingViewCtrl view(0);
    view.setMediaItem(tiny);
    ASSERT_TRUE(view.model().isAtSmallest());
    const QString shown = view.sizeField()->text() + QLatin1Char(' ') + view.unitLabel()->text();
    const QString reason
        = Localizer::string(
              QStringLiteral("This video is already at its smallest size, %1: it cannot be made smaller."))
              .arg(shown);
    EXPECT_EQ(view.boundNote()->text(), reason);
    EXPECT_EQ(view.sizeField()->accessibleDescription(), reason);
    EXPECT_FALSE(view.slider()->isEnabled());
    EXPECT_FALSE(view.decreaseButton()->isEnabled());
    // A smaller size typed is put back, and the reason stays.
    view.sizeField()->setText(QStringLiteral("100.0"));
    view.sizeField()->setModified(true);
    view.endEditing();
    EXPECT_EQ(view.sizeField()->text() + QLatin1Char(' ') + view.unitLabel()->text(), shown);
    EXPECT_EQ(view.boundNote()->text(), reason);

    // A source with room to go down has no note and a slider.
    view.setMediaItem(item);
    EXPECT_FALSE(view.model().isAtSmallest());
    EXPECT_TRUE(view.boundNote()->text().isEmpty());
    EXPECT_TRUE(view.slider()->isEnabled());
}

// A typed size outside the bounds is moved to the bound, and the view says so under the field, on a
// line kept for it: nothing below moves when the note appears or goes.
TEST_F(CompressDialog, ATypedSizeOutsideTheBoundsSaysWhereItWent)
{
    VCompressSettingViewCtrl view(1);
    view.setMediaItem(item);
    view.resize(520, 360);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QLineEdit &field = *view.sizeField();
    QLabel &note = *view.boundNote();
    EXPECT_TRUE(note.text().isEmpty());
    EXPECT_GT(note.height(), 0);
    const int qualityTop = view.qualityLabel()->mapTo(&view, QPoint()).y();
    const auto type = [&](const char *text) {
        field.setFocus();
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(text));
        QTest::keyClick(&field, Qt::Key_Return);
        QApplication::processEvents();
    };
    const struct
    {
        const char *typed;
        const char *note; // %1: the size the field shows then
    } rows[] = {{"0.0001", "The smallest size is %1."}, {"9999", "The largest size is %1."}, {"100", ""}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        type(row.typed);
        const QString shown = field.text() + QLatin1Char(' ') + view.unitLabel()->text();
        EXPECT_EQ(note.text(), *row.note ? QString::fromLatin1(row.note).arg(shown) : QString());
        EXPECT_EQ(field.accessibleDescription(), note.text());
        EXPECT_EQ(view.qualityLabel()->mapTo(&view, QPoint()).y(), qualityTop) << "the rows below moved";
    }
    // Moving the slider takes the note away.
    type("0.0001");
    EXPECT_FALSE(note.text().isEmpty());
    view.slider()->setValue(50);
    EXPECT_TRUE(note.text().isEmpty());
}

// The bounds are said as the field shows sizes, rounded down: never more than the bound, and the size
// taken at a bound is the one the note, the field and the row's Target say.
TEST_F(CompressDialog, ABoundIsSaidAsItIsAndTakenAsSaid)
{
    // 30 % of the source is each item's smallest size (the lowest rate would give more).
    const struct
    {
        qint64 source;
        qint64 bound; // the smallest size the item allows
        const char *typed;
        const char *note;
        qint64 taken;
    } rows[] = {
        {3911497, 1173449, "0", "The smallest size is 1.1 MB.", 1100000},
        {3911497, 1173449, "99", "The largest size is 3.9 MB.", 3900000},
        {1744855, 523456, "0", "The smallest size is 523.4 KB.", 523400},
        {1744855, 523456, "1.8", "The largest size is 1.7 MB.", 1700000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.note);
        const IM_MediaItemPtr sized = sizedItem(dir, QStringLiteral("bound-%1.mp4").arg(row.source), row.source, 30.0);
        ASSERT_TRUE(sized);
        ASSERT_EQ(Extended::minimumCompressionSize(*sized), row.bound);
        VCompressSettingViewCtrl view(0);
        view.setMediaItem(sized);
        QLineEdit &field = *view.sizeField();
        field.setText(QString::fromLatin1(row.typed));
        field.setModified(true);
        view.endEditing();
        EXPECT_EQ(view.boundNote()->text(), QString::fromLatin1(row.note));
        const qint64 taken = view.model().fileSize();
        EXPECT_EQ(taken, row.taken);
        EXPECT_EQ(field.text() + QLatin1Char(' ') + view.unitLabel()->text() + QLatin1Char('.'),
                  QString::fromLatin1(row.note).section(QLatin1Char(' '), -2));
        EXPECT_EQ(view.model().bitRate(), Extended::estimatedBitRateWithFileSize(*sized, taken));
        if (taken < row.bound + 100000) { // the smallest size: at most a tenth of its unit below the bound
            EXPECT_LE(taken, row.bound);
            EXPECT_GT(taken, row.bound - 100000);
        }
        // The row's Target says the size taken.
        const MediaItemViewCtrPtr target = MediaItemViewCtr::create(sized);
        ConvertFormatApplication::setCompressionInfo(*target, view.compressParam());
        EXPECT_EQ(target->compressTargetSize(), taken);
        EXPECT_EQ(target->details().dstSize, QString::fromLatin1(row.note).section(QLatin1Char(' '), -2).chopped(1));
        // Typed as shown, the bound is taken as it is.
        field.setText(view.model().sizeText());
        field.setModified(true);
        view.endEditing();
        EXPECT_EQ(view.model().fileSize(), taken);
        EXPECT_TRUE(view.boundNote()->text().isEmpty()) << view.boundNote()->text().toStdString();
    }
    // A typed tenth is the bytes it says, though the product in binary falls a little short of them.
    Model model;
    model.setMediaItem(item);
    EXPECT_EQ(model.setTypedSize(QStringLiteral("64.1")), Model::SizeEdit::Taken);
    EXPECT_EQ(model.fileSize(), 64100000);
    EXPECT_EQ(Model::convertSizeFromDouble(32.3, Model::KB), 32300);
}

// The dialog style hides the reduction and format rows that the compressor's window shows; both
// have the preview with its help.
TEST_F(CompressDialog, StylesPreviewAndHelp)
{
    QVariantMap previewed;
    QWidget *previewWindow = nullptr;
    VCompressSettingViewCtrl::setPreviewHook(
        [&](QWidget *window, const IM_MediaItemPtr &, const QVariantMap &settings) {
            previewWindow = window;
            previewed = settings;
        });
    const std::shared_ptr<void> unhook(nullptr, [](void *) { VCompressSettingViewCtrl::setPreviewHook({}); });
    VCompressSettingViewCtrl dialogStyle(0);
    VCompressSettingViewCtrl toolStyle(1);
    for (VCompressSettingViewCtrl *view : {&dialogStyle, &toolStyle}) {
        view->setMediaItem(item);
        view->show();
        const bool tool = view->style() == 1;
        EXPECT_EQ(view->reductionLabel()->isVisible(), tool);
        EXPECT_EQ(view->formatList()->isVisible(), tool);
        EXPECT_TRUE(view->previewButton()->isVisible());
        EXPECT_TRUE(view->questionButton()->isVisible());
    }
    EXPECT_EQ(toolStyle.reductionLabel()->text(), QStringLiteral("0%"));
    toolStyle.sizeField()->selectAll();
    QTest::keyClicks(toolStyle.sizeField(), QStringLiteral("187.5"));
    toolStyle.endEditing();
    EXPECT_EQ(toolStyle.reductionLabel()->text(), QStringLiteral("-25%"));
    EXPECT_GE(toolStyle.formatList()->count(), 1);
    EXPECT_EQ(toolStyle.formatList()->currentText(), QStringLiteral("MP4"));

    dialogStyle.sizeField()->selectAll();
    QTest::keyClicks(dialogStyle.sizeField(), QStringLiteral("100"));
    dialogStyle.previewButton()->click();
    EXPECT_EQ(previewWindow, dialogStyle.window());
    EXPECT_EQ(previewed.value(kSize).toLongLong(), 100000000) << "the size being typed counts";

    dialogStyle.questionButton()->click();
    ASSERT_TRUE(dialogStyle.helpPopover());
    EXPECT_TRUE(dialogStyle.helpPopover()->isVisible());
    const QList<QLabel *> tips = dialogStyle.helpPopover()->findChildren<QLabel *>();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(tips.first()->text(),
              QStringLiteral("Compress 20s of the video to check out the quality of the output file."));
    // On the button's top edge.
    const QPoint buttonTop = dialogStyle.questionButton()->mapToGlobal(QPoint(0, 0));
    EXPECT_LE(dialogStyle.helpPopover()->geometry().bottom(), buttonTop.y());
    dialogStyle.helpPopover()->close();
}

TEST(CompressSettingRules, TheSourcePreselectsItsFormat)
{
    const QStringList extensions {QStringLiteral(".mp4"), QStringLiteral(".avi"), QStringLiteral(".mkv"),
                                  QStringLiteral(".webm")};
    struct Row
    {
        const char *source;
        int index;
    };
    const Row rows[] = {{"/v/a.mkv", 2}, {"/v/a.webm", 3}, {"/v/a.avi", 1}, {"/v/a", 0},
                        {"/v/a.m", 0},   {"/v/a.xyz", 0},  {"/v/a.MKV", 0}};
    for (const Row &row : rows)
        EXPECT_EQ(Model::formatIndexForSource(extensions, QString::fromLatin1(row.source)), row.index) << row.source;
}

TEST_F(CompressDialog, ControlsAreAccessible)
{
    VCompressWndCtrl window;
    window.settingView()->setMediaItem(item);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Your preferred output size"));
    DialogTestSupport::expectAccessibleControls(window);
}
