/*
 * Checks how GifRequest reads a property list into a request, which input it refuses, and how it
 * writes a photo request back out. Test input is built as XML by xmlPlist, and binaryOf turns the
 * same list into the binary form, so both encodings can be held to the same expectations. The
 * result of fromData is tested as a truth value first, since the fields can be read only when a
 * request came back. Refusals are listed in a table whose labels name the case that failed.
 */
#include "GifRequest.h"
#include "GifMillTestMedia.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <plist/plist.h>

namespace {

std::string xmlPlist(const std::string &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

std::string binaryOf(const std::string &xml)
{
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &node);
    char *bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    // The length is passed because a binary list can contain zero bytes, at which a string built
    // from the pointer alone would stop. The copy has to be made before the buffer is freed on the
    // next line.
    std::string out(bin, length);
    plist_to_bin_free(bin);
    plist_free(node);
    return out;
}

} // namespace

TEST(GifRequest, ReadsPhotoAndVideoRequestsFromXmlAndBinary)
{
    const std::string photo
        = xmlPlist("<key>type</key><string>photo</string>"
                   "<key>content</key><array><string>/a 1.png</string><string>/b.jpg</string></array>"
                   "<key>DelayTime</key><real>0.5</real>"
                   "<key>dstPath</key><string>/out/x.GIF</string>");
    const std::string video = xmlPlist("<key>type</key><string>video</string>"
                                       "<key>srcPath</key><string>/v.mp4</string>"
                                       "<key>startTime</key><real>2.7</real>"
                                       "<key>duration</key><integer>3</integer>"
                                       "<key>DelayTime</key><integer>1</integer>"
                                       "<key>dstPath</key><string>/out/v.gif</string>");
    // fromData is given only the bytes, with no hint of their format, so it has to tell XML from
    // binary by itself and reach the same values.
    for (const std::string &data : {photo, binaryOf(photo)}) {
        const auto request = GifRequest::fromData(data);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->type, "photo");
        EXPECT_EQ(request->content, (std::vector<std::string> {"/a 1.png", "/b.jpg"}));
        EXPECT_DOUBLE_EQ(request->delayTime, 0.5);
        EXPECT_EQ(request->dstPath, "/out/x.GIF");
    }
    // Numbers may be written as integer or real: startTime comes as the real 2.7 and is cut to 2,
    // not rounded to 3, while duration and DelayTime come as integers and are read as 3.0 and 1.0.
    for (const std::string &data : {video, binaryOf(video)}) {
        const auto request = GifRequest::fromData(data);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->type, "video");
        EXPECT_EQ(request->srcPath, "/v.mp4");
        EXPECT_EQ(request->startTime, 2); // whole seconds
        EXPECT_DOUBLE_EQ(request->duration, 3);
        EXPECT_DOUBLE_EQ(request->delayTime, 1);
        EXPECT_EQ(request->dstPath, "/out/v.gif");
    }
}

TEST(GifRequest, MissingValuesReadAsEmptyOrZero)
{
    const auto request = GifRequest::fromData(xmlPlist("<key>type</key><string>video</string>"
                                                       "<key>startTime</key><integer>-4</integer>"));
    ASSERT_TRUE(request);
    // A negative start is kept as it is, not raised to zero. The absent keys below give zero or an
    // empty string, in contrast to a key that is present with the wrong type, which refuses the
    // whole request.
    EXPECT_EQ(request->startTime, -4);
    EXPECT_EQ(request->duration, 0);
    EXPECT_EQ(request->delayTime, 0);
    EXPECT_TRUE(request->srcPath.empty());
    EXPECT_TRUE(request->dstPath.empty());
}

TEST(GifRequest, RefusesWhatItCannotProcess)
{
    struct Case
    {
        const char *what;
        // A std::string rather than a plain pointer, so that the data may hold zero bytes and
        // still reach fromData in full.
        std::string data;
    };
    // Apart from the first four, the entries have a valid type and one bad value, so a refusal can
    // be put down to that value alone. The random bytes are given an explicit length because they
    // contain a zero, which would otherwise end the string early.
    const Case cases[] = {
        {"empty", ""},
        {"random bytes", std::string("\x01\xff\x13garbage\x00\x7f", 13)},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"no type", xmlPlist("<key>dstPath</key><string>/x.gif</string>")},
        {"type not a string", xmlPlist("<key>type</key><integer>1</integer>")},
        {"content not an array",
         xmlPlist("<key>type</key><string>photo</string>"
                  "<key>content</key><string>/a.png</string>")},
        {"content item not a string",
         xmlPlist("<key>type</key><string>photo</string>"
                  "<key>content</key><array><string>/a.png</string><integer>3</integer>"
                  "</array>")},
        {"delay as text", xmlPlist("<key>type</key><string>photo</string><key>DelayTime</key><string>0.3</string>")},
        {"dstPath as number", xmlPlist("<key>type</key><string>photo</string><key>dstPath</key><integer>1</integer>")},
        {"duration as boolean", xmlPlist("<key>type</key><string>video</string><key>duration</key><true/>")},
        {"startTime as date",
         xmlPlist("<key>type</key><string>video</string>"
                  "<key>startTime</key><date>2020-01-01T00:00:00Z</date>")},
        {"srcPath as array", xmlPlist("<key>type</key><string>video</string><key>srcPath</key><array/>")},
        {"duration not finite", xmlPlist("<key>type</key><string>video</string><key>duration</key><real>nan</real>")},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(GifRequest::fromData(c.data)) << c.what;
}

TEST(GifRequest, IgnoresKeysItsTypeDoesNotUse)
{
    // A video request with a malformed "content" is still a video request.
    const auto request = GifRequest::fromData(xmlPlist("<key>type</key><string>video</string>"
                                                       "<key>content</key><integer>7</integer>"
                                                       "<key>srcPath</key><string>/v.mp4</string>"));
    // The same kind of mistake in "content" refuses a photo request in the table above, so a value
    // has to be checked only after the type is known to use it.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->srcPath, "/v.mp4");
}

TEST(GifRequest, PhotoRequestAsTheAppWritesItHasExactlyFourKeys)
{
    const GifRequest request = GifRequest::photo({"/tmp/thumb/a b.jpg", "/tmp/thumb/c.jpg"}, 0.25, "/Pictures/x.GIF");
    const std::string xml = request.toXml();

    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &node);
    // Owning the tree here frees it even when an ASSERT below leaves the test early. Items fetched
    // from the dictionary belong to the tree and must not be freed separately.
    std::unique_ptr<void, void (*)(plist_t)> root(node, plist_free);
    ASSERT_TRUE(root);
    ASSERT_EQ(plist_get_node_type(node), PLIST_DICT);
    // The size together with the four lookups rules out extra keys: a video key such as srcPath
    // written with an empty value would make it five.
    EXPECT_EQ(plist_dict_get_size(node), 4u);
    for (const char *key : {"type", "content", "DelayTime", "dstPath"})
        EXPECT_TRUE(plist_dict_get_item(node, key)) << key;
    // The node type is checked as well as the value, because fromData also accepts an integer and
    // the round trip below would not notice the difference.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(node, "DelayTime")), PLIST_REAL);

    const auto back = GifRequest::fromData(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, "photo");
    EXPECT_EQ(back->content, request.content);
    EXPECT_DOUBLE_EQ(back->delayTime, 0.25);
    EXPECT_EQ(back->dstPath, "/Pictures/x.GIF");
}

// Crafted requests are refused as the app's own reader refuses them, without aborting, overflowing
// the stack or expanding without bound.
TEST(GifRequest, RefusesCraftedLists)
{
    for (const auto &[what, data] : GifMillTestMedia::craftedRequests())
        EXPECT_FALSE(GifRequest::fromData(data)) << what;

    // Nesting the app reads is read here too.
    std::string nested = "<key>type</key><string>photo</string><key>x</key>";
    // This opens 500 arrays inside one another and the next loop closes them, so the list stays
    // well formed. They sit under a key that requests do not use, so a refusal could come only
    // from the depth.
    for (int i = 0; i < 500; ++i)
        nested += "<array>";
    for (int i = 0; i < 500; ++i)
        nested += "</array>";
    EXPECT_TRUE(GifRequest::fromData(xmlPlist(nested)));
}
