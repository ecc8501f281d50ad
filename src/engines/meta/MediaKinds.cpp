/*
 * Translates between the three numberings of media kinds by scanning one table, which the three
 * lookups share and search by a different column.
 */
#include "MediaKinds.h"

namespace {

// No number repeats within a column, so row order does not affect a lookup. forMp4Kind(21) finds
// the podcast row, with media type 24 and category 128; an unlisted number finds nothing.
constexpr MediaKinds::Kind kKinds[] = {
    {1, 1, 1}, // music
    {9, 2, 9}, // movie
    {24, 128, 21}, // podcast
    {23, 256, 23}, // lecture
    {6, 512, 6}, // music video
    {10, 1024, 10}, // TV show
    {2, 2048, 2}, // audiobook
    {25, 4096, 0}, // any other video (a home video)
};

template<typename Matches> std::optional<MediaKinds::Kind> find(Matches matches)
{
    for (const MediaKinds::Kind &kind : kKinds) {
        if (matches(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace

std::optional<MediaKinds::Kind> MediaKinds::forMediaType(int mediaType)
{
    return find([mediaType](const Kind &kind) { return kind.mediaType == mediaType; });
}

std::optional<MediaKinds::Kind> MediaKinds::forMp4Kind(int mp4Kind)
{
    return find([mp4Kind](const Kind &kind) { return kind.mp4Kind == mp4Kind; });
}

std::optional<MediaKinds::Kind> MediaKinds::forCategory(int category)
{
    return find([category](const Kind &kind) { return kind.category == category; });
}

int MediaKinds::categoryForMediaType(int mediaType)
{
    const std::optional<Kind> kind = forMediaType(mediaType);
    return kind ? kind->category : 0;
}
