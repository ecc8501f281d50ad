#pragma once

#include <optional>

// The kinds of media a file can say it holds, in the three ways they are counted: the tag library's
// media type (1 music, 2 audiobook, 6 music video, 9 movie, 10 TV show, 23 lecture, 24 podcast,
// 25 any other video), the category bit a device's library files an entry under, and the MP4 media
// kind ("stik") a file carries.
class MediaKinds
{
public:
    struct Kind
    {
        int mediaType;
        int category;
        int mp4Kind;
    };

    static std::optional<Kind> forMediaType(int mediaType);
    static std::optional<Kind> forMp4Kind(int mp4Kind);
    static std::optional<Kind> forCategory(int category);

    // The device library's category for a media type; 0 for a type that chooses none.
    static int categoryForMediaType(int mediaType);
};
