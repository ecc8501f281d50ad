#pragma once

#include <QString>
#include <QStringView>

// A title that is taken gets a counter appended: "clip" becomes "clip(1)", "clip(2)"... Counting on
// from a title starts again from its base, so "clip(3)" counts as "clip". This is the one reading of
// such a counter for every list and tool that numbers names.
//
// A title ends in a counter when its last "(" is not its first character, it ends in ")", and only
// the ASCII digits 0-9 stand between them. Whether nothing between them, "clip()", is a counter differs
// by caller; a lone "(5)" is always a name.
namespace NumberedTitle {

enum class EmptyCounter { Counts, IsPartOfTheName };

// The index of the counter's "(", or -1 when the title has none.
qsizetype counterStart(QStringView title, EmptyCounter empty = EmptyCounter::Counts);
// The title without its counter; the title itself when it has none.
QString withoutCounter(const QString &title, EmptyCounter empty = EmptyCounter::Counts);

} // namespace NumberedTitle
