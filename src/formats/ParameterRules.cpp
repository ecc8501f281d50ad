/*
 * Fits the fields of an encode record that a mask marks as automatic to what a rules dictionary
 * allows for an output format. The dictionary is loaded on first use from a property list into one
 * shared object behind a mutex. A fit goes from the format's rule key to a rule-set name and on to
 * its video and audio maps; for a field, findRangeForKey returns the value text of the first entry
 * whose conditions hold, and that text is read as a range or a base rule. The video bit rate comes
 * after frame rate and size because it is computed from both.
 */
#include "ParameterRules.h"

#include "EncodeParamWrapper.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "LosslessDecision.h"
#include "ProcessLog.h"
#include "PropertyList.h"
#include "ResourcePaths.h"
#include "tagEncodeParamEx.h"

#include <QtGlobal>

#include <cmath>
#include <limits>
#include <mutex>

namespace {

// The type check is exact, with no conversion, so a missing key and a value of another type both
// come back as nothing. Callers chain these look-ups and need no separate test for a malformed
// dictionary.
std::optional<QVariantMap> mapAt(const QVariantMap &dict, const QString &key)
{
    const auto it = dict.constFind(key);
    if (it == dict.constEnd() || it->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return it->toMap();
}

// Integer reading of a text the way a lenient reader does it: leading blanks, a sign and digits;
// anything after the digits is ignored, no digits read as 0.
qint64 leadingInteger(const QString &text)
{
    // trimmed() also drops trailing blanks, which makes no difference here because reading stops
    // at the first character that is not a digit.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < t.size() && t.at(i).isDigit(); ++i) {
        value = value * 10 + t.at(i).digitValue();
        // Stopping as soon as the value passes INT32_MAX keeps value * 10 within qint64 however
        // many digits follow. "12345678901234" stops at 12345678901, so a result can still be
        // larger than 32 bits hold.
        if (value > std::numeric_limits<std::int32_t>::max())
            break;
    }
    return negative ? -value : value;
}

// Double reading of a text the same way; nothing when it does not begin with a number.
std::optional<double> leadingDouble(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < t.size() && t.at(i).isDigit()) {
        ++i;
        digits = true;
    }
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t.at(i).isDigit()) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A bit rate in bits per second kept within what the record's field holds; NaN gives 0.
std::int32_t toBitrate(double bitsPerSecond)
{
    // Written as a negated comparison because every comparison with NaN is false; negative values
    // end here as well.
    if (!(bitsPerSecond > 0))
        return 0;
    // The limit is tested before the cast because converting a double that does not fit the
    // integer type is undefined behaviour in C++. Below the limit the cast drops the fraction.
    if (bitsPerSecond >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(bitsPerSecond);
}

bool isWholeNumber(double v)
{
    return std::isfinite(v) && std::floor(v) == v;
}

// A rule value read as a whole number: the integer part of its minimum. Logs when the range is not
// one whole number.
std::optional<int> wholeValue(const QString &text, const char *warning)
{
    // The warning does not reject the value: "{44100,48000}" is logged and yields 44100, "22.5" is
    // logged and yields 22. Only a text that parameterRange refuses gives nothing, and that
    // happens without a message, so a rule that is simply absent stays quiet.
    ParameterRange range;
    if (!IntelligentParameterExtension::parameterRange(text, &range))
        return std::nullopt;
    if (!isWholeNumber(range.min) || range.max != range.min)
        processLog(QString::fromLatin1(warning));
    if (range.min >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return int(range.min);
}

// The mutex guards the pointer, not the rules behind it; those are read without a lock once
// shared() has returned.
struct SharedRules
{
    std::mutex mutex;
    std::unique_ptr<ParameterRules> rules;
};

// A function-local static is built on first use, and C++ guarantees that concurrent first calls
// build it once.
SharedRules &sharedRules()
{
    static SharedRules s;
    return s;
}

} // namespace

ParameterRules::ParameterRules(const QVariantMap &dictionary)
    : m_dict(dictionary)
{
}

// The result is never null. A file that cannot be read, or whose top level is not a dictionary,
// gives an empty object, so callers can look things up without a check and simply find nothing.
std::unique_ptr<ParameterRules> ParameterRules::load(const QString &path)
{
    const auto result = PropertyList::readResource(path);
    if (!result.ok || result.value.typeId() != QMetaType::QVariantMap) {
        IM_Logger::error(QStringLiteral("Can not load parameter rules %1: %2")
                             .arg(path, result.ok ? QStringLiteral("not a dictionary") : result.error));
        return std::make_unique<ParameterRules>();
    }
    return std::make_unique<ParameterRules>(result.value.toMap());
}

// Loading happens under the lock, so threads that arrive during the first call wait for the one
// read. A failed load also leaves an object behind, and the file is then not tried again. The
// reference outlives the lock and stays valid until installSharedForTesting replaces the object.
const ParameterRules &ParameterRules::shared()
{
    auto &s = sharedRules();
    std::lock_guard lock(s.mutex);
    if (!s.rules)
        s.rules = load(resourceFile());
    return *s.rules;
}

// Assigning destroys the previous rules, so no reference obtained from shared() may still be in
// use at this point.
void ParameterRules::installSharedForTesting(std::unique_ptr<ParameterRules> rules)
{
    auto &s = sharedRules();
    std::lock_guard lock(s.mutex);
    s.rules = std::move(rules);
}

QString ParameterRules::resourceFile()
{
    return resourcePath(QStringLiteral("ParamterRules_Std.plist"));
}

// An entry that is not a string counts as no entry, and fit() then reports NoRuleSet.
QString ParameterRules::ruleSetName(const QString &ruleKey) const
{
    const auto keys = mapAt(m_dict, QStringLiteral("RuleKeyOfFileFormat"));
    if (!keys || ruleKey.isEmpty())
        return {};
    const QVariant name = keys->value(ruleKey);
    return name.typeId() == QMetaType::QString ? name.toString() : QString();
}

// Walks "Rules", the set name and "Video"; a gap at any of the three levels ends the walk with
// nothing.
std::optional<QVariantMap> ParameterRules::videoRules(const QString &ruleSetName) const
{
    const auto sets = mapAt(m_dict, QStringLiteral("Rules"));
    const auto set = sets ? mapAt(*sets, ruleSetName) : std::nullopt;
    return set ? mapAt(*set, QStringLiteral("Video")) : std::nullopt;
}

std::optional<QVariantMap> ParameterRules::audioRules(const QString &ruleSetName) const
{
    const auto sets = mapAt(m_dict, QStringLiteral("Rules"));
    const auto set = sets ? mapAt(*sets, ruleSetName) : std::nullopt;
    return set ? mapAt(*set, QStringLiteral("Audio")) : std::nullopt;
}

std::optional<QVariantMap> ParameterRules::bitrateControlTable() const
{
    return mapAt(m_dict, QStringLiteral("BitrateControlTable"));
}

// Resolves the key to rule maps and hands the work to the other overload. One of the two maps is
// enough for Fitted, so a format with audio rules only is still fitted. Fitted means that the
// rules were applied, not that a field changed. On the other two outcomes the record is untouched.
ParameterRules::Outcome ParameterRules::fit(tagEncodeParamEx &record, std::uint32_t mask, const QString &ruleKey) const
{
    const QString setName = ruleSetName(ruleKey);
    if (setName.isEmpty()) {
        IM_Logger::info(QStringLiteral("Can not find rule for format:%1").arg(ruleKey));
        return Outcome::NoRuleSet;
    }
    const auto video = videoRules(setName);
    const auto audio = audioRules(setName);
    if (!video && !audio) {
        IM_Logger::info(QStringLiteral("Can not find video rule and audio rule for format:%1").arg(ruleKey));
        return Outcome::NoRules;
    }
    fit(record, mask, video, audio);
    return Outcome::Fitted;
}

// Worked example: 1920x1080 with width 320..1280 and height 240..720 has the ratio 0.5625. The
// candidates are 320x180 (too low, dropped), 1280x720, 427x240 and 1280x720 again. 1280x720 is the
// nearest to the source and wins.
std::optional<QSize> ParameterRules::fitResolution(int w, int h, const ParameterRange &widthRange,
                                                   const ParameterRange &heightRange)
{
    if (w <= 0 || h <= 0)
        return std::nullopt;
    // The allowed area as a rectangle whose lower and left edges belong to it and whose far edges
    // (one past the maxima) do not.
    const auto inside = [&](double x, double y) {
        // The inclusive flags of the ranges are not consulted. With whole maxima, adding 1 and
        // comparing with "<" admits exactly the integers up to the maximum: 720 passes for a
        // maximum of 720, 721 does not.
        return x >= widthRange.min && x < widthRange.max + 1 && y >= heightRange.min && y < heightRange.max + 1;
    };
    if (inside(w, h))
        return QSize(w, h);
    const auto roundHalfUp = [](double v) {
        const double r = std::floor(v + 0.5);
        // The test is also true for NaN, and it comes before the cast to int, which would be
        // undefined for values that do not fit.
        if (!(r > -2e9 && r < 2e9))
            return -1; // out of any range: never inside
        return int(r);
    };
    // Both sides are positive after the guard above, so the ratio is never zero and the divisions
    // by it below are defined.
    const double ratio = double(h) / double(w);
    const QSize candidates[] = {
        {roundHalfUp(widthRange.min), roundHalfUp(widthRange.min * ratio)},
        {roundHalfUp(widthRange.max), roundHalfUp(widthRange.max * ratio)},
        {roundHalfUp(heightRange.min / ratio), roundHalfUp(heightRange.min)},
        {roundHalfUp(heightRange.max / ratio), roundHalfUp(heightRange.max)},
    };
    std::optional<QSize> best;
    double bestDistance = 0;
    for (const QSize &c : candidates) {
        if (!inside(c.width(), c.height()))
            continue;
        const double dx = double(c.width()) - w;
        const double dy = double(c.height()) - h;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (!best || distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    return best;
}

// Examples: 1081 and 1082 become 1080, 1079 becomes 1080, and 1080 stays.
int ParameterRules::alignToFour(int value)
{
    switch (value % 4) {
    case 1:
        return value - 1;
    case 2:
        return value - 2;
    case 3:
        return value + 1;
    default:
        return value;
    }
}

// Three look-ups lead to the base: the record's FourCC gives a codec key, the key gives a list of
// entries, and the entry nearest in width, height and frame rate is chosen. A gap in the FourCC,
// key or list look-up is logged with its own message and ends the search.
bool ParameterRules::applyBaseTable(tagEncodeParamEx &record) const
{
    const auto table = bitrateControlTable();
    if (!table)
        return false;
    const QString fourCC = FourCCToString(record.VideoParam.VideoFourCC);
    if (fourCC.isEmpty()) {
        IM_Logger::info(QStringLiteral("error:can not creat destination video encoder fourcc"));
        return false;
    }
    const auto codecKeys = mapAt(*table, QStringLiteral("FourCCTable"));
    const QString codecKey = codecKeys ? codecKeys->value(fourCC).toString() : QString();
    if (codecKey.isEmpty()) {
        IM_Logger::info(QStringLiteral("warning:can not find codec key of fourcc:%1").arg(fourCC));
        return false;
    }
    const auto bases = mapAt(*table, QStringLiteral("ResolutionTable"));
    const QVariantList entries = bases ? bases->value(codecKey).toList() : QVariantList();
    if (entries.isEmpty()) {
        IM_Logger::info(QStringLiteral("warning:can not find base bitrates of codec key:%1").arg(codecKey));
        return false;
    }
    const double w = record.VideoParam.VideoWidth;
    const double h = record.VideoParam.VideoHeight;
    const double rate = record.VideoParam.VideoFramerate;
    std::optional<std::pair<QString, QString>> best;
    double bestDistance = 0;
    for (const QVariant &entry : entries) {
        const QStringList parts = entry.toString().split(QLatin1Char(';'));
        if (parts.size() != 2)
            continue;
        const QStringList frame = parts.at(0).split(QLatin1Char('*'));
        if (frame.size() != 3)
            continue;
        const double W = double(leadingInteger(frame.at(0)));
        const double H = double(leadingInteger(frame.at(1)));
        // The fraction is dropped only for the comparison, so "29.97" counts as 29 when distances
        // are measured. The entry's text is kept unchanged, and adjustVideoBitrateForBaseRule
        // later reads the full 29.97 from it.
        const double F = std::trunc(leadingDouble(frame.at(2)).value_or(0));
        // Squared distance is enough to rank entries, so no root is taken. Pixels and frames per
        // second are added without weights, so size usually decides: for 1280x720 at 30, an entry
        // 1280*720*60 is 900 away and 1920*1080*30 is 539200 away.
        const double distance = (W - w) * (W - w) + (H - h) * (H - h) + (F - rate) * (F - rate);
        // A distance that is not finite is passed over, as NaN in bestDistance would make every
        // later "<" false and freeze the choice.
        if (!std::isfinite(distance))
            continue;
        if (!best || distance < bestDistance) {
            best = std::make_pair(parts.at(0), parts.at(1));
            bestDistance = distance;
        }
    }
    if (!best) {
        processLog(QStringLiteral("error:can not find min distance base bitrate"));
        return false;
    }
    adjustVideoBitrateForBaseRule(&record, best->first, best->second);
    return true;
}

// The wrapper is built on the record itself, so the order of the blocks matters: conditions for a
// later field are tested against values already fitted. Each block is skipped when its mask bit is
// not set. Video numbers are limited to a range, whereas audio numbers are replaced by the rule's
// value.
void ParameterRules::fit(tagEncodeParamEx &record, std::uint32_t mask, const std::optional<QVariantMap> &video,
                         const std::optional<QVariantMap> &audio) const
{
    EncodeParamWrapper wrapper(&record);
    auto &v = record.VideoParam;
    auto &a = record.AudioParam;

    if (video) {
        if (IsAutomaticOfMask(mask, EncAutoBit::FrameRate)) {
            ParameterRange range;
            // A frame rate of 0 means "as the source, unknown here": nothing to bound.
            if (v.VideoFramerate > 0
                && IntelligentParameterExtension::parameterRange(
                    findRangeForKey(&wrapper, QStringLiteral("FrameRates"), &*video), &range)) {
                // Clamps to the nearer bound: with "{24,30}" a rate of 60 becomes 30, 15 becomes
                // 24, and 25 stays. Open bounds such as "(24,30)" give the same results.
                if (v.VideoFramerate > range.max)
                    v.VideoFramerate = range.max;
                else if (v.VideoFramerate < range.min)
                    v.VideoFramerate = range.min;
            }
        }

        if (IsAutomaticOfMask(mask, EncAutoBit::Resolution)) {
            const QStringList ranges
                = findRangeForKey(&wrapper, QStringLiteral("Resolutions"), &*video).split(QLatin1Char('*'));
            ParameterRange rw;
            ParameterRange rh;
            // Without a matching rule the split yields a single part, so the whole step is
            // skipped, including the alignment below.
            if (ranges.size() == 2 && IntelligentParameterExtension::parameterRange(ranges.at(0), &rw)
                && IntelligentParameterExtension::parameterRange(ranges.at(1), &rh)) {
                const int w = v.VideoWidth;
                const int h = v.VideoHeight;
                if (w > 0 && h > 0) {
                    if (const auto fitted = fitResolution(w, h, rw, rh)) {
                        v.VideoWidth = fitted->width();
                        v.VideoHeight = fitted->height();
                    } else {
                        processLog(QStringLiteral("warning:can not find suitable point for (%1,%2) in area "
                                                  "(%3,%4)~(%5,%6)")
                                       .arg(w)
                                       .arg(h)
                                       .arg(rw.min, 0, 'f', 2)
                                       .arg(rh.min, 0, 'f', 2)
                                       .arg(rw.max, 0, 'f', 2)
                                       .arg(rh.max, 0, 'f', 2));
                    }
                }
                // Alignment also applies to a size that was already inside the ranges and to one
                // for which no candidate was found. It comes after the fit because rounded
                // candidates need not be multiples of 4.
                v.VideoWidth = alignToFour(v.VideoWidth);
                v.VideoHeight = alignToFour(v.VideoHeight);
            }
        }

        if (IsAutomaticOfMask(mask, EncAutoBit::VideoBitrate)) {
            const QString rule = findRangeForKey(&wrapper, QStringLiteral("BitRates"), &*video);
            ParameterRange range;
            // A null text means that no entry matched, and only then is the base table asked. A
            // text that is there but is not a range goes on to be read as a base rule.
            if (rule.isNull()) {
                applyBaseTable(record);
            } else if (IntelligentParameterExtension::parameterRange(rule, &range)) {
                // Ranges are written for pictures of up to 30 frames a second; faster ones get the
                // larger budget their extra frames need.
                const double scale
                    = v.VideoFramerate > 30.0 ? LosslessDecision::bitrateScale(1.0, 1.0, v.VideoFramerate, 30.0) : 1.0;
                // The rule is in kbit/s and the record in bit/s, hence the 1000. With
                // "{1000,5000}" at 25 fps the scale is 1: 8000000 is lowered to 5000000 and 500000
                // is raised to 1000000.
                if (v.VideoBitrate > range.max * 1000 * scale)
                    v.VideoBitrate = toBitrate(range.max * 1000 * scale);
                else if (v.VideoBitrate < range.min * 1000 * scale)
                    v.VideoBitrate = toBitrate(range.min * 1000 * scale);
            } else {
                // A text such as "5000 of 1920*1080*30" ends up here because parameterRange
                // refuses letters. The part before "of" is the bit rate and the part after it the
                // frame, the reverse of the argument order of adjustVideoBitrateForBaseRule.
                const QStringList base = rule.trimmed().split(QStringLiteral("of"));
                if (base.size() == 2)
                    adjustVideoBitrateForBaseRule(&record, base.at(1).trimmed(), base.at(0).trimmed());
                else
                    processLog(QStringLiteral("adjust video bitrate exception:%1 is not a base rule").arg(rule));
            }
        }
    }

    if (audio) {
        if (IsAutomaticOfMask(mask, EncAutoBit::SampleRate)) {
            // The current sample rate is not compared with the rule: the rule's value overwrites
            // it even if the old one lay inside the range.
            if (const auto value = wholeValue(findRangeForKey(&wrapper, QStringLiteral("SampleRates"), &*audio),
                                              "warning:sample rate is not a integer"))
                a.AudioSampleRate = *value;
        }
        if (IsAutomaticOfMask(mask, EncAutoBit::Channels)) {
            if (auto value = wholeValue(findRangeForKey(&wrapper, QStringLiteral("Channels"), &*audio),
                                        "warning:channle count is not a integer")) {
                // The check sees the minimum of the range, so "{1,2}" logs a warning in wholeValue
                // and then passes as 1, while "8" is replaced by 2.
                if (*value != 1 && *value != 2 && *value != 6) {
                    processLog(QStringLiteral("warning:rule want to use %1 as channles count, but we only support "
                                              "1,2,6; we set 2 as default")
                                   .arg(*value));
                    value = 2;
                }
                a.AudioChnanel = *value;
            }
        }
        if (IsAutomaticOfMask(mask, EncAutoBit::AudioBitrate)) {
            if (const auto value = wholeValue(findRangeForKey(&wrapper, QStringLiteral("BitRates"), &*audio),
                                              "warning:audio bitrate is not a integer"))
                a.AudioBitrate = toBitrate(double(*value) * 1000.0);
        }
    }
}

// Entries are tried in order, so an entry without conditions hides those after it and belongs at
// the end of the list. In "c1;c2;v" the first two parts are conditions and v is the value; testing
// stops at the first that fails. An empty condition, as in ";v", does not parse and counts as
// false, so such an entry never matches.
QString findRangeForKey(const EncodeParamWrapper *wrapper, const QString &key, const QVariantMap *rules)
{
    if (!wrapper || key.isEmpty() || !rules)
        return {};
    const QVariantList entries = rules->value(key).toList();
    const auto lookup = wrapper->lookup();
    for (const QVariant &entry : entries) {
        const QStringList parts = entry.toString().split(QLatin1Char(';'));
        if (parts.size() == 1)
            return parts.first().trimmed();
        bool holds = true;
        for (qsizetype i = 0; i + 1 < parts.size() && holds; ++i)
            holds = RulePredicate::evaluate(parts.at(i), lookup);
        if (holds)
            return parts.last().trimmed();
    }
    return {};
}

// Example: "5000" for "1920*1080*30" is a base of 62208000 pixels a second. A record of 1280x720
// at 60 has 55296000, so the factor is 0.8889 and VideoBitrate becomes 4444444.
void adjustVideoBitrateForBaseRule(tagEncodeParamEx *record, const QString &baseFrame, const QString &baseBitrate)
{
    if (!record)
        return;
    const QStringList frame = baseFrame.split(QLatin1Char('*'));
    const auto base = leadingDouble(baseBitrate);
    if (frame.size() != 3 || !base) {
        processLog(QStringLiteral("adjust video bitrate exception:bad base rule %1 of %2").arg(baseBitrate, baseFrame));
        return;
    }
    const qint64 w0 = leadingInteger(frame.at(0));
    const qint64 h0 = leadingInteger(frame.at(1));
    const double f0 = leadingDouble(frame.at(2)).value_or(0);
    const double baseRate = double(h0 * w0) * f0;
    // A base of zero pixels or frames gives no scale: leave the bit rate as it is.
    if (!(baseRate > 0)) {
        processLog(QStringLiteral("adjust video bitrate exception:empty base frame %1").arg(baseFrame));
        return;
    }
    const auto &v = record->VideoParam;
    // Both sides are widened before the multiplication, since a product of two ints could
    // overflow.
    const double pixels = double(qint64(v.VideoHeight) * qint64(v.VideoWidth));
    const double factor = pixels * v.VideoFramerate / baseRate;
    record->VideoParam.VideoBitrate = toBitrate(*base * factor * 1000.0);
}
