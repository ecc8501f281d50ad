/*
 * Holds the shipped rules and the shipped catalogue against each other. The first test checks the
 * form of each rule entry, the second checks that each format finds the rules its automatic fields
 * need, and the third fits generated media with the formats this machine can encode and compares
 * the result with the parameter check. They share the installed manager and rules, which the
 * fixture sets up before each test. Loops over catalogue and rules report the set, format or
 * source through traces, so one failure does not hide the rest.
 */
#include "CodecTable.h"
#include "EncFormatMgr.h"
#include "EncodeParamWrapper.h"
#include "FormatsTestMedia.h"
#include "FormatsTestSupport.h"
#include "FourCC.h"
#include "IM_CheckEncodeParam.h"
#include "IM_MediaItemExtended.h"
#include "IntelligentParameterExtension.h"
#include "ParameterRules.h"
#include "RulePredicate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The rules resource as shipped, against the catalogue as shipped.

namespace {

// Installs the source catalogue and rules for each test. The base SetUp runs first, and the two
// assertions stop a test whose data did not load, since loops over empty lists would otherwise
// pass without checking anything.
class RulesResource : public FormatsTestSupport::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        FormatsTestMedia::installSourceCatalogue();
        FormatsTestMedia::installSourceRules();
        ASSERT_TRUE(EncFormatMgr::sharedManager()->isLoaded());
        ASSERT_FALSE(ParameterRules::shared().isEmpty());
    }
};

// The rule dictionary is keyed by the formal title where a format has one; the shown title is just
// the fallback.
QString ruleKeyOf(const FormatItem &format)
{
    return format.formalTitle().isEmpty() ? format.title() : format.formalTitle();
}

bool isRange(const QString &text)
{
    ParameterRange range;
    return IntelligentParameterExtension::parameterRange(text, &range);
}

// Checks one rule entry: its conditions parse and name only record fields, its value has the form
// the key needs.
void checkEntry(const QString &set, const QString &part, const QString &key, const QString &entry)
{
    SCOPED_TRACE(
        QString(set + QLatin1Char('.') + part + QLatin1Char('.') + key + QStringLiteral(": ") + entry).toStdString());
    // The last part is the value and the parts before it are conditions. "height >
    // 480;{3000,4000}" gives one condition and one value, while "{100,200}" gives a single part,
    // so the loop below does not run.
    const QStringList parts = entry.split(QLatin1Char(';'));
    const EncodeParamWrapper wrapper; // every field 0
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const RulePredicate predicate(parts.at(i));
        EXPECT_TRUE(predicate.isValid()) << predicate.error().toStdString();
        // It does not matter whether the condition holds for a record of zeros. A missing result
        // means that a key was unknown, which would keep the entry from ever matching.
        EXPECT_TRUE(predicate.value(wrapper.lookup()).has_value()) << "names a field the record does not have";
    }
    const QString value = parts.last().trimmed();
    if (key == QLatin1String("Resolutions")) {
        const QStringList sides = value.split(QLatin1Char('*'));
        // The assertion guards the index accesses below. It leaves just this helper, so the caller
        // goes on with the next entry.
        ASSERT_EQ(sides.size(), 2);
        EXPECT_TRUE(isRange(sides.at(0)));
        EXPECT_TRUE(isRange(sides.at(1)));
    } else if (key == QLatin1String("BitRates") && part == QLatin1String("Video") && !isRange(value)) {
        // A video bit rate that is not a range must be a base rule: "2000 of 1280*720*30" splits
        // into the rate and a frame of three factors.
        const QStringList base = value.split(QStringLiteral("of"));
        ASSERT_EQ(base.size(), 2);
        EXPECT_GT(base.at(0).trimmed().toDouble(), 0);
        const QStringList frame = base.at(1).trimmed().split(QLatin1Char('*'));
        ASSERT_EQ(frame.size(), 3);
        for (const QString &f : frame) {
            EXPECT_GT(f.toDouble(), 0);
        }
    } else {
        ParameterRange range;
        ASSERT_TRUE(IntelligentParameterExtension::parameterRange(value, &range));
        if (part == QLatin1String("Audio")) {
            // Fitting would take the minimum of an audio range and warn, so the shipped rules must
            // name one value.
            EXPECT_EQ(range.min, range.max) << "audio rules give one value";
            EXPECT_EQ(range.min, std::floor(range.min)) << "audio values are whole numbers";
        }
        if (key == QLatin1String("Channels")) {
            // Fitting turns an offered 4 into 2, so a rule with another count would not give what
            // it says.
            EXPECT_TRUE(range.min == 1 || range.min == 2 || range.min == 6);
        }
    }
}

} // namespace

TEST_F(RulesResource, EveryRuleParses)
{
    const QVariantMap dict = ParameterRules::shared().dictionary();
    const QVariantMap sets = dict.value(QStringLiteral("Rules")).toMap();
    const QVariantMap keys = dict.value(QStringLiteral("RuleKeyOfFileFormat")).toMap();
    // A format key that names a set which does not exist would leave its formats without rules.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        EXPECT_TRUE(sets.contains(it.value().toString())) << it.key().toStdString();
    }
    for (auto set = sets.begin(); set != sets.end(); ++set) {
        const QVariantMap parts = set.value().toMap();
        EXPECT_FALSE(parts.isEmpty()) << set.key().toStdString();
        for (auto part = parts.begin(); part != parts.end(); ++part) {
            const QVariantMap rules = part.value().toMap();
            for (auto rule = rules.begin(); rule != rules.end(); ++rule) {
                const QVariantList entries = rule.value().toList();
                EXPECT_FALSE(entries.isEmpty());
                // The last entry has no condition, so every rule gives a value; only a video bit rate
                // may fall through to the base table.
                if (!(part.key() == QLatin1String("Video") && rule.key() == QLatin1String("BitRates"))) {
                    EXPECT_FALSE(entries.last().toString().contains(QLatin1Char(';'))) << set.key().toStdString();
                }
                for (const QVariant &entry : entries)
                    checkEntry(set.key(), part.key(), rule.key(), entry.toString());
            }
        }
    }

    // The base table covers every video codec the catalogue encodes.
    const auto table = ParameterRules::shared().bitrateControlTable();
    // The table is optional, and the lines below dereference it.
    ASSERT_TRUE(table);
    const QVariantMap fourCCs = table->value(QStringLiteral("FourCCTable")).toMap();
    const QVariantMap bases = table->value(QStringLiteral("ResolutionTable")).toMap();
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        for (const QString &code : format->getVideoEncList()) {
            // A codec missing from the table gives an empty string here, which then finds no base
            // list either, so both expectations fail and name the codec.
            const QString codecKey = fourCCs.value(code).toString();
            EXPECT_FALSE(codecKey.isEmpty()) << code.toStdString();
            EXPECT_FALSE(bases.value(codecKey).toList().isEmpty()) << code.toStdString();
        }
    }
}

TEST_F(RulesResource, EveryCatalogueFormatHasRulesForItsAutomaticFields)
{
    const ParameterRules &rules = ParameterRules::shared();
    const auto formats = EncFormatMgr::sharedManager()->formatItems();
    ASSERT_FALSE(formats.isEmpty());
    for (const auto &format : formats) {
        const QString key = ruleKeyOf(*format);
        SCOPED_TRACE(format->title().toStdString() + " (" + key.toStdString() + ")");
        const QString set = rules.ruleSetName(key);
        // The lookups below need the set name, so the test stops at the first format without one.
        ASSERT_FALSE(set.isEmpty());
        tagEncodeParamEx p = FormatsTestSupport::zeroRecord();
        format->getDefaultSettings(&p);
        const auto video = rules.videoRules(set);
        const auto audio = rules.audioRules(set);
        // A format without video needs no video rules. For the others the frame-rate rule is
        // required whatever the mask says, the resolution rule only when the size is automatic.
        // The video bit rate is not asked for, since the base table can supply it.
        if (p.VideoDisable == 0) {
            ASSERT_TRUE(video);
            EXPECT_TRUE(video->contains(QStringLiteral("FrameRates")));
            if (IsAutomaticOfMask(p.EncAutoFlag, EncAutoBit::Resolution)) {
                EXPECT_TRUE(video->contains(QStringLiteral("Resolutions")));
            }
        }
        if (p.AudioDisable == 0) {
            ASSERT_TRUE(audio);
            EXPECT_TRUE(audio->contains(QStringLiteral("SampleRates")));
            EXPECT_TRUE(audio->contains(QStringLiteral("Channels")));
            const auto *spec = CodecTable::audio(p.AudioParam.AudioFourCC);
            // A codec that is not in the table, or has no positive maximum bit rate, needs no
            // bit-rate rule even when the mask asks for an automatic rate.
            if (IsAutomaticOfMask(p.EncAutoFlag, EncAutoBit::AudioBitrate) && spec && spec->maxBitrate > 0) {
                EXPECT_TRUE(audio->contains(QStringLiteral("BitRates")));
            }
        }
    }
}

// Every format applied to every generated source: the fitted record is one the parameter check takes
// as it is, so the rules (not the check's corrections) decide what the output looks like.
TEST_F(RulesResource, EveryFormatFitsEverySource)
{
    const auto sources = FormatsTestMedia::sources();
    QList<IM_MediaItemPtr> items;
    for (const auto &source : sources) {
        // Opens each source once before the long loop, so unreadable media ends the test here
        // instead of failing again for each format.
        items.append(FormatsTestMedia::itemFor(source.path));
        ASSERT_TRUE(items.last()) << source.name.toStdString();
    }
    const auto &checker = IM_CheckEncodeParam::defaultCheckEncodeParam();
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        if (format->checkCodec() != 0)
            continue; // this machine cannot encode it; the picker refuses it
        for (qsizetype s = 0; s < sources.size(); ++s) {
            SCOPED_TRACE(format->title().toStdString() + " <- " + sources.at(s).name.toStdString());
            // Fitting writes into the item's own record, so each pair of format and source needs a
            // fresh item; a reused one would carry over the values of the previous fit.
            auto item = FormatsTestMedia::itemWithFormat(sources.at(s).path, format->iD());
            ASSERT_TRUE(item);
            // The mask is read before fitting and kept, because the checks below must know which
            // fields were automatic at the start.
            const std::uint32_t mask = Extended::encAutoFlag(*item) & EncAutoBit::AllFields;
            Extended::autoAdjustEncodeParam(*item, mask);
            const tagEncodeParamEx fitted = *item->encodeParam();
            // The check gets a copy, so its corrections land there and can be compared field by
            // field with the fitted values.
            tagEncodeParamEx checked = fitted;
            const int usable = checker.checkInputParamforUserInputParamEX(&checked);
            EXPECT_TRUE(usable & IM_CheckEncodeParam::VideoUsable);
            EXPECT_TRUE(usable & IM_CheckEncodeParam::AudioUsable);

            const auto &fv = fitted.VideoParam;
            const auto &cv = checked.VideoParam;
            const auto &fa = fitted.AudioParam;
            const auto &ca = checked.AudioParam;
            if (fitted.VideoDisable == 0 && item->hasVideo()) {
                // Just automatic fields are compared. A fixed value comes from the format and not
                // from the rules, so a correction to it would say nothing about them.
                if (IsAutomaticOfMask(mask, EncAutoBit::Resolution)) {
                    EXPECT_EQ(cv.VideoWidth, fv.VideoWidth);
                    EXPECT_EQ(cv.VideoHeight, fv.VideoHeight);
                    // The picture keeps its shape (within the rounding to multiples of 4).
                    const double source = double(item->width()) / item->height();
                    const double output = double(fv.VideoWidth) / fv.VideoHeight;
                    // Compares the two ratios relative to each other, so wide and tall pictures
                    // get the same 10 percent of room. Rounding each side to a multiple of 4
                    // shifts the ratio, and more so for small sizes.
                    EXPECT_NEAR(output / source, 1.0, 0.1) << fv.VideoWidth << "x" << fv.VideoHeight;
                }
                if (IsAutomaticOfMask(mask, EncAutoBit::FrameRate)) {
                    EXPECT_NEAR(cv.VideoFramerate, fv.VideoFramerate, 0.01);
                    EXPECT_GT(fv.VideoFramerate, 0);
                    EXPECT_LE(fv.VideoFramerate, 60.0);
                }
                if (IsAutomaticOfMask(mask, EncAutoBit::VideoBitrate)) {
                    EXPECT_EQ(cv.VideoBitrate, fv.VideoBitrate);
                }
            }
            if (fitted.AudioDisable == 0 && item->hasAudio()) {
                if (IsAutomaticOfMask(mask, EncAutoBit::SampleRate)) {
                    EXPECT_EQ(ca.AudioSampleRate, fa.AudioSampleRate);
                    EXPECT_GE(fa.AudioSampleRate, 8000);
                }
                if (IsAutomaticOfMask(mask, EncAutoBit::Channels)) {
                    EXPECT_EQ(ca.AudioChnanel, fa.AudioChnanel);
                    // Sources with up to two channels are held to 2 and larger ones to 6, the two
                    // highest counts that checkEntry accepts in a rule.
                    EXPECT_LE(fa.AudioChnanel, item->mediaInfo().channels > 2 ? 6 : 2) << "never more than the source";
                }
                if (IsAutomaticOfMask(mask, EncAutoBit::AudioBitrate)) {
                    EXPECT_EQ(ca.AudioBitrate, fa.AudioBitrate);
                }
            }

            // The whole decision (stream copy or fitting) also leaves a usable record.
            auto decided = FormatsTestMedia::itemWithFormat(sources.at(s).path, format->iD());
            // Called for its effect on the item's record; the answer itself is not needed here.
            Extended::isMediaItemLossless(*decided);
            tagEncodeParamEx afterDecision = *decided->encodeParam();
            const int decidedUsable = checker.checkInputParamforUserInputParamEX(&afterDecision);
            // Compares the whole result, so both bits must be set and no other, including for
            // formats with video or audio switched off.
            EXPECT_EQ(decidedUsable, IM_CheckEncodeParam::VideoUsable | IM_CheckEncodeParam::AudioUsable);
        }
    }
}
