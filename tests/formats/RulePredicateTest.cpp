/*
 * Tests the small condition language of the encoding rules against one fixed record. Parsing and
 * evaluation are checked separately: a RulePredicate reports whether a text is valid, and the
 * static evaluate combines that with a lookup function supplying field values. The common rule is
 * that a text which cannot be parsed, or which names an unknown field, gives false, even under NOT
 * or beside a true alternative. A faulty rule can therefore never match by accident.
 */
#include "RulePredicate.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// Answers an unknown key with no value instead of 0. With 0, a condition such as "bitrate < 3"
// would quietly hold for a field that does not exist.
std::optional<double> sampleRecord(const QString &key)
{
    static const QHash<QString, double> values {
        {QStringLiteral("width"), 1920},          {QStringLiteral("height"), 1080},
        {QStringLiteral("framerate"), 29.97},     {QStringLiteral("videobitrate"), 5000000},
        {QStringLiteral("samplerate"), 48000},    {QStringLiteral("channel"), 6},
        {QStringLiteral("audiobitrate"), 192000},
    };
    const auto it = values.constFind(key);
    return it == values.constEnd() ? std::nullopt : std::optional<double>(*it);
}

struct Case
{
    const char *text;
    bool expected;
};

} // namespace

TEST(RulePredicate, EvaluatesTheGrammar)
{
    const Case cases[] = {
        {"width > 1280", true},
        {"width >= 1920", true},
        {"width => 1921", false},
        {"width < 1920", false},
        {"width <= 1920", true},
        {"width =< 1919", false},
        {"height == 1080", true},
        {"height = 1080", true},
        {"height != 1080", false},
        {"height <> 720", true},
        {"1920 == width", true},
        {"framerate > 29.9 AND framerate < 30", true},
        {"framerate>30||channel==6", true},
        {"NOT channel == 2", true},
        {"!(channel == 6)", false},
        {"not not channel == 6", true},
        // AND binds tighter than OR, parentheses override.
        {"width < 100 AND height < 100 OR channel == 6", true},
        {"width < 100 AND (height < 100 OR channel == 6)", false},
        {"width > 100 and height > 100 or channel == 1", true},
        {"videobitrate > 4.5e6", true},
        {"videobitrate > 1000000 && audiobitrate <= 192000", true},
        {"samplerate > -1", true},
        {"channel > .5", true},
        {"TRUEPREDICATE", true},
        {"FALSEPREDICATE OR width == 1920", true},
        {"  ( ( width==1920 ) )  ", true},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const RulePredicate predicate(text);
        // An invalid text also evaluates to false, so without this check the cases that expect
        // false would pass even if the parser rejected them.
        EXPECT_TRUE(predicate.isValid()) << c.text << ": " << predicate.error().toStdString();
        EXPECT_EQ(RulePredicate::evaluate(text, sampleRecord), c.expected) << c.text;
    }
}

TEST(RulePredicate, TextsOutsideTheGrammarAreFalseNotFatal)
{
    const char *invalid[] = {
        "",
        "   ",
        "width",
        "width >",
        "> 3",
        "width >> 3",
        "(width > 3",
        "width > 3)",
        "width > 3 extra",
        "width BETWEEN {1, 2}",
        "1 2",
        "width > 3 AND",
        "OR width > 3",
        "width > 3;",
        "width > 'abc'",
        "width > 12a",
        "width % 2 == 0",
        "width > 3 & height > 3",
        "-",
        "width > 1.2.3",
    };
    for (const char *text : invalid) {
        const QString t = QString::fromLatin1(text);
        // Validity is checked on its own because false alone could also come from a condition that
        // parsed and did not hold.
        EXPECT_FALSE(RulePredicate(t).isValid()) << text;
        EXPECT_FALSE(RulePredicate::evaluate(t, sampleRecord)) << text;
        // Even its negation is false: a broken rule never matches.
        EXPECT_FALSE(RulePredicate::evaluate(QStringLiteral("NOT (") + t + QStringLiteral(")"), sampleRecord)) << text;
    }
}

TEST(RulePredicate, UnknownKeysMakeTheConditionFalse)
{
    // Parses, but the record has no such field.
    EXPECT_TRUE(RulePredicate(QStringLiteral("bitrate > 3")).isValid());
    EXPECT_FALSE(RulePredicate::evaluate(QStringLiteral("bitrate > 3"), sampleRecord));
    EXPECT_FALSE(RulePredicate::evaluate(QStringLiteral("NOT bitrate > 3"), sampleRecord));
    // width > 3 is true, yet the result is false: an unknown key spoils the whole condition and is
    // not skipped because the other side of the OR already holds.
    EXPECT_FALSE(RulePredicate::evaluate(QStringLiteral("width > 3 OR bitrate > 3"), sampleRecord));
    // Keys are the record's exact names.
    EXPECT_FALSE(RulePredicate::evaluate(QStringLiteral("Width > 3"), sampleRecord));
    // No lookup at all: every key is unknown.
    EXPECT_FALSE(RulePredicate::evaluate(QStringLiteral("width > 3"), {}));
    // Constants need no lookup, so an empty function does no harm when no key is named.
    EXPECT_TRUE(RulePredicate::evaluate(QStringLiteral("2 > 1"), {}));
}

TEST(RulePredicate, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // One hundred thousand levels would exhaust the stack of a parser that follows each level with
    // a call, so nesting has to be limited. The run of NOT signs below shows that the limit counts
    // negations as well as parentheses.
    const QString deep
        = QString(100000, QLatin1Char('(')) + QStringLiteral("width > 1") + QString(100000, QLatin1Char(')'));
    EXPECT_FALSE(RulePredicate(deep).isValid());
    EXPECT_FALSE(RulePredicate::evaluate(deep, sampleRecord));
    const QString nots = QString(100000, QLatin1Char('!')) + QStringLiteral("width > 1");
    EXPECT_FALSE(RulePredicate::evaluate(nots, sampleRecord));
    const QString shallow = QString(20, QLatin1Char('(')) + QStringLiteral("width > 1") + QString(20, QLatin1Char(')'));
    // Twenty levels must still work, so the limit may not be lowered below what this text needs.
    EXPECT_TRUE(RulePredicate::evaluate(shallow, sampleRecord));
}
