#pragma once

#include <QString>

// A range of values read from a rule text: "{720,1080}" is the closed range 720..1080, "(24,30)"
// the open one, "48000" the single value 48000. The fitting reads only min and max; the two flags
// say whether the bounds themselves belong to the range.
struct ParameterRange
{
    double min = 0;
    double max = 0;
    bool lowerInclusive = false;
    bool upperInclusive = false;
};

// The rule texts' reading of ranges.
namespace IntelligentParameterExtension {

// Reads text into *range. The text (blanks at its ends ignored) may hold only digits, ".", ",",
// and the brackets "(){}"; it is one number, or two numbers separated by one ",". The lower bound is
// inclusive when the first part begins with "{", the upper when the second ends with "}"; bounds
// given the wrong way round are swapped together with their flags. A single number is inclusive at
// both ends. False (range unchanged) for a null range, any other character (inner blanks included),
// more than two parts, or a part without a digit.
bool parameterRange(const QString &text, ParameterRange *range);

} // namespace IntelligentParameterExtension
