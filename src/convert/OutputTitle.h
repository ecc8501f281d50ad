#pragma once

#include <QString>

#include <functional>

class IM_MediaItem;

// The rules for output titles (the output file name without its extension) shared by the list and
// the conversion driver: free titles with a counter, the "_converted" mark and keeping the item's
// output name in step with its title.
namespace OutputTitle {

// Sets the item's output title and its output name (the title followed by the extension of the
// item's output format, else the extension its output name had), both made to fit (see fitted).
void setTitle(IM_MediaItem &item, const QString &title);
// The title as an output named title + extension (with its dot) can carry it: made safe by
// OutputFileName::fitTitle, where a title too long loses characters before its counter and its
// marks ("_converted", "_Merge"), so that "name(2)" stays apart from "name(1)" and an output never
// takes its source's name.
QString fitted(const QString &title, const QString &extension);
// The extension of an output name without its dot ("mp4"); empty when it has none.
QString extensionOf(const QString &outputName);

// The title without a trailing counter: "clip(3)" and "clip()" give "clip"; "clip(ab)", "(3)" (the
// "(" at index 0) and "clip" stay as they are.
QString baseTitle(const QString &title);
// The title itself when it is free, else the first of base(1), base(2), ... that is free. There is no
// upper bound: a free title always exists.
QString unusedTitle(const QString &title, const std::function<bool(const QString &)> &isUsed);

// The mark that keeps an output from landing on its own source.
inline const QString kConvertedSuffix = QStringLiteral("_converted");
// The mark of a merged output's title.
inline const QString kMergeSuffix = QStringLiteral("_Merge");
bool hasConvertedSuffix(const QString &title);
// title + "_converted" unless it already ends so.
QString withConvertedSuffix(const QString &title);

// Every ":" and "/" becomes "-" (they cannot stand in a file name), and the title is made safe by
// OutputFileName::fitTitle with room for any extension of the catalogue and a counter.
QString sanitized(const QString &title);

} // namespace OutputTitle
