#pragma once

#include "IntelligentParameterExtension.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

struct tagEncodeParamEx;
class EncodeParamWrapper;

// The parameter rules: what each output format allows for the fields that follow the source
// ("Smart Fit"), read from the resource "ParamterRules_Std.plist":
//
//   "RuleKeyOfFileFormat": { format rule key (formal title, else title) : rule-set name }
//   "Rules": { rule-set name : { "Video": { "FrameRates", "Resolutions", "BitRates" },
//                                "Audio": { "SampleRates", "Channels", "BitRates" } } }
//   "BitrateControlTable": { "FourCCTable": { video FourCC text : codec key },
//                            "ResolutionTable": { codec key : [ "W*H*FPS;KBPS", ... ] } }
//
// Each rule is an array of entries "condition;...;value": the conditions (RulePredicate) are tested
// against the record being fitted and the first entry whose conditions all hold gives the value; an
// entry without ";" always matches. A video bit-rate range is for up to 30 fps: above that its
// bounds grow with the frame rate (LosslessDecision::bitrateScale). Values are ranges (IntelligentParameterExtension),
// "Resolutions" two ranges joined by "*" (width, height), and a video "BitRates" may instead be a base rule "KBPS of
// W*H*FPS" that scales a bit rate by pixel rate. Bit rates in the resource are kbit/s.
//
// The rules are read once per process (shared()) and never change afterwards; reading is safe from
// any thread.
class ParameterRules
{
public:
    // An empty rule set (every look-up fails).
    ParameterRules() = default;
    explicit ParameterRules(const QVariantMap &dictionary);

    // Reads a rules file; an unreadable file gives empty rules and an error in the log.
    static std::unique_ptr<ParameterRules> load(const QString &path);
    // The application's rules, read from resourceFile() on the first call.
    static const ParameterRules &shared();
    // Replaces the shared rules (tests); nullptr makes the next shared() read the resource again.
    static void installSharedForTesting(std::unique_ptr<ParameterRules> rules);
    static QString resourceFile();

    const QVariantMap &dictionary() const { return m_dict; }
    bool isEmpty() const { return m_dict.isEmpty(); }

    // The rule-set name for a format rule key; empty when the key has none.
    QString ruleSetName(const QString &ruleKey) const;
    // The video and audio rule dictionaries of a rule set; nothing when the set has no such part.
    std::optional<QVariantMap> videoRules(const QString &ruleSetName) const;
    std::optional<QVariantMap> audioRules(const QString &ruleSetName) const;
    std::optional<QVariantMap> bitrateControlTable() const;

    enum class Outcome { Fitted, NoRuleSet, NoRules };
    // Fits the record's fields named by mask to the rule set of the format rule key, in place: frame
    // rate (4), resolution (2), video bit rate (8), then sample rate (16), channels (32), audio bit
    // rate (64); each condition sees the values the earlier steps left. A field without a usable rule
    // keeps its value. Logs what it could not find.
    Outcome fit(tagEncodeParamEx &record, std::uint32_t mask, const QString &ruleKey) const;
    // The same with the rule dictionaries already looked up.
    void fit(tagEncodeParamEx &record, std::uint32_t mask, const std::optional<QVariantMap> &video,
             const std::optional<QVariantMap> &audio) const;

    // The size nearest to (w, h) with the same aspect ratio inside the ranges (bounds included,
    // max + 1 excluded), trying the four sizes that put one side on a bound (min width, max width,
    // min height, max height; the first of equal distances wins). (w, h) itself when it is inside;
    // nothing when no candidate is inside, or w or h is not positive (no ratio to keep).
    static std::optional<QSize> fitResolution(int w, int h, const ParameterRange &widthRange,
                                              const ParameterRange &heightRange);
    // The value moved to a multiple of 4: remainder 1 and 2 round down, 3 rounds up.
    static int alignToFour(int value);
    // The video bit rate from the base table: the entry "W*H*FPS;KBPS" nearest to the record's size
    // and frame rate gives the base that adjustVideoBitrateForBaseRule scales. False (record
    // unchanged) when the table has no usable entry for the record's video FourCC.
    bool applyBaseTable(tagEncodeParamEx &record) const;

private:
    QVariantMap m_dict;
};

// The value of the first entry of rules[key] whose conditions hold for the wrapped record, or a null
// string when none matches or an argument is missing.
QString findRangeForKey(const EncodeParamWrapper *wrapper, const QString &key, const QVariantMap *rules);

// Scales a base bit rate (kbit/s, text) given for a base frame "W0*H0*F0" to the record's pixel rate
// (VideoWidth x VideoHeight x VideoFramerate) and writes VideoBitrate in bits per second. Nothing
// changes when the base frame does not read as three positive numbers (a zero base would divide by
// zero) or the base bit rate is not a number; the result is kept within 0 .. INT32_MAX.
void adjustVideoBitrateForBaseRule(tagEncodeParamEx *record, const QString &baseFrame, const QString &baseBitrate);
