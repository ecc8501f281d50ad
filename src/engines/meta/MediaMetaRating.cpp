/*
 * Maps rating texts to menu tags and back, a tag being the text's index in one table.
 */
#include "MediaMetaRating.h"

namespace {
const char *const kRatingTexts[]
    = {"", "G", "PG", "PG-13", "R", "NC-17", "Unrated", "TV-Y", "TV-Y7", "TV-G", "TV-PG", "TV-14", "TV-MA"};
constexpr int kRatingCount = int(sizeof(kRatingTexts) / sizeof(kRatingTexts[0]));
} // namespace

int MediaMetaRating::movieRatingFromStr(const QString &rating)
{
    const QString wanted = rating.trimmed();
    if (wanted.isEmpty())
        return 0;
    // Starts at 1 because entry 0 is the empty text of an unrated file; " pg-13 " is trimmed and
    // matches tag 3.
    for (int tag = 1; tag < kRatingCount; ++tag) {
        if (wanted.compare(QLatin1String(kRatingTexts[tag]), Qt::CaseInsensitive) == 0)
            return tag;
    }
    return 0;
}

QString MediaMetaRating::movieRatingToStr(int tag)
{
    if (tag <= 0 || tag >= kRatingCount)
        return {};
    return QLatin1String(kRatingTexts[tag]);
}
