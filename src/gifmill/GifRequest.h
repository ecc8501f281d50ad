#pragma once

#include <optional>
#include <string>
#include <vector>

// The request the GIF maker hands to gifmill: a property list ("makegif.plist") holding one
// dictionary. Read from XML or binary property lists; written as XML.
class GifRequest
{
public:
    static constexpr const char *kFileName = "makegif.plist";

    static constexpr const char *kTypeKey = "type";
    static constexpr const char *kContentKey = "content";
    static constexpr const char *kSrcPathKey = "srcPath";
    static constexpr const char *kDstPathKey = "dstPath";
    static constexpr const char *kStartTimeKey = "startTime";
    static constexpr const char *kDurationKey = "duration";
    static constexpr const char *kDelayTimeKey = "DelayTime";

    static constexpr const char *kPhotoType = "photo";
    static constexpr const char *kVideoType = "video";

    std::string type;
    std::vector<std::string> content; // photo: image files in frame order
    std::string srcPath; // video: the source
    std::string dstPath; // the GIF to write
    int startTime = 0; // video: whole seconds (a fraction is dropped)
    double duration = 0; // video: seconds
    double delayTime = 0; // seconds per frame

    // Requests larger than this are not read.
    static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

    // nullopt when the file cannot be read, is not a property-list dictionary, has no string "type",
    // or holds a value of the wrong type under a key its type uses. Missing values keep their
    // defaults (empty, 0).
    static std::optional<GifRequest> readFromFile(const std::string &path);
    static std::optional<GifRequest> fromData(const std::string &data);

    // What the application sends: a "photo" request of exactly the keys "type", "content",
    // "DelayTime" and "dstPath".
    static GifRequest photo(std::vector<std::string> content, double delayTime, std::string dstPath);

    // XML property list of the keys this request's type uses.
    std::string toXml() const;
    // Written under a temporary name and renamed into place.
    bool writeToFile(const std::string &path, std::string *error = nullptr) const;
};
