/*
 * Converts between a GifRequest and its property list. Reading goes from readFromFile to fromData,
 * which checks the raw bytes before libplist parses them and then fetches typed values by key.
 * Writing goes from toXml into a StagedFile. The helpers distinguish a missing key from one of the
 * wrong type, because the first leaves a default in place and the second refuses the whole
 * request.
 */
#include "GifRequest.h"

#include "PlistInputCheck.h"
#include "RegularFile.h"
#include "StagedFile.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include <plist/plist.h>

namespace {

// Freeing the root frees the whole tree below it, so nodes fetched from a dictionary or array are
// borrowed and must not be freed on their own.
struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

enum class Read { Missing, Ok, WrongType };

// A string node's text. libplist's copying accessor aborts the process on a string holding a NUL;
// such strings are refused before parsing, and this accessor would only cut them short.
bool stringValue(plist_t node, std::string *out)
{
    if (plist_get_node_type(node) != PLIST_STRING)
        return false;
    std::uint64_t length = 0;
    // The pointer refers to text inside the node, so it has to be copied before the tree is freed.
    const char *value = plist_get_string_ptr(node, &length);
    if (!value)
        return false;
    out->assign(value, length);
    return true;
}

Read readString(plist_t dict, const char *key, std::string *out)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node)
        return Read::Missing;
    return stringValue(node, out) ? Read::Ok : Read::WrongType;
}

// Integers and reals; anything else, and values that are not finite, are of the wrong type.
Read readNumber(plist_t dict, const char *key, double *out)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node)
        return Read::Missing;
    switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
        // A stored 18446744073709551611 comes back as -5, since the cast to a signed type undoes
        // the two's complement.
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers are kept as their two's complement.
        *out = static_cast<double>(static_cast<std::int64_t>(value));
        return Read::Ok;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        // NaN would slip past both range tests in wholeSeconds and reach a cast whose result is
        // undefined.
        if (!std::isfinite(value))
            return Read::WrongType;
        *out = value;
        return Read::Ok;
    }
    default:
        return Read::WrongType;
    }
}

Read readStringArray(plist_t dict, const char *key, std::vector<std::string> *out)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node)
        return Read::Missing;
    if (plist_get_node_type(node) != PLIST_ARRAY)
        return Read::WrongType;
    const std::uint32_t count = plist_array_get_size(node);
    // Items are collected locally, so the caller's vector stays untouched when a later item turns
    // out not to be a string.
    std::vector<std::string> values;
    values.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(node, i);
        std::string value;
        if (!item || !stringValue(item, &value))
            return Read::WrongType;
        values.push_back(std::move(value));
    }
    *out = std::move(values);
    return Read::Ok;
}

// A 32-bit whole number, as the start time is read: the fraction is dropped, the range clamped.
int wholeSeconds(double value)
{
    // 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647. The limits are compared as doubles
    // first because casting an out-of-range double to int is undefined.
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(truncated);
}

} // namespace

std::optional<GifRequest> GifRequest::readFromFile(const std::string &path)
{
    const std::optional<std::vector<std::uint8_t>> bytes = RegularFile::readAll(path, kMaxFileBytes);
    if (!bytes)
        return std::nullopt;
    return fromData(std::string(bytes->begin(), bytes->end()));
}

std::optional<GifRequest> GifRequest::fromData(const std::string &data)
{
    // The size limit also keeps the cast to 32 bits in the parse call below lossless.
    if (data.empty() || data.size() > kMaxFileBytes)
        return std::nullopt;
    // The checks the app's own reader makes: libplist alone can be made to abort, to overflow the
    // stack or to expand a small file without bound.
    std::string why;
    // The first six bytes choose the checker. Shorter input compares unequal and goes to the XML
    // check.
    const bool binary = data.compare(0, 6, "bplist") == 0;
    if (binary ? !PlistInputCheck::checkBinary(reinterpret_cast<const unsigned char *>(data.data()), data.size(), &why,
                                               true)
               : !PlistInputCheck::checkXmlNesting(data.data(), data.size(), &why))
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(data.data(), static_cast<std::uint32_t>(data.size()), &raw);
    // The root is owned before its type is tested, so a root that is not a dictionary is still
    // freed on the early return.
    PlistPtr root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    plist_t dict = root.get();

    GifRequest request;
    // The type is the one required key; the reads below accept a missing key.
    if (readString(dict, kTypeKey, &request.type) != Read::Ok)
        return std::nullopt;

    auto ok = [](Read r) { return r != Read::WrongType; };
    double delay = 0;
    if (!ok(readString(dict, kDstPathKey, &request.dstPath)) || !ok(readNumber(dict, kDelayTimeKey, &delay)))
        return std::nullopt;
    request.delayTime = delay;

    // Keys belonging to the other type are not looked at, so a wrong value there does no harm. A
    // type that is neither photo nor video is still returned, with just type, dstPath and
    // delayTime read.
    if (request.type == kPhotoType) {
        if (!ok(readStringArray(dict, kContentKey, &request.content)))
            return std::nullopt;
    } else if (request.type == kVideoType) {
        double start = 0;
        double duration = 0;
        if (!ok(readString(dict, kSrcPathKey, &request.srcPath)) || !ok(readNumber(dict, kStartTimeKey, &start))
            || !ok(readNumber(dict, kDurationKey, &duration)))
            return std::nullopt;
        request.startTime = wholeSeconds(start);
        request.duration = duration;
    }
    return request;
}

GifRequest GifRequest::photo(std::vector<std::string> content, double delayTime, std::string dstPath)
{
    GifRequest request;
    request.type = kPhotoType;
    request.content = std::move(content);
    request.delayTime = delayTime;
    request.dstPath = std::move(dstPath);
    return request;
}

std::string GifRequest::toXml() const
{
    // The dictionary takes ownership of each value set in it, so freeing the dictionary is enough.
    PlistPtr dict(plist_new_dict());
    plist_dict_set_item(dict.get(), kTypeKey, plist_new_string(type.c_str()));
    if (type == kVideoType) {
        plist_dict_set_item(dict.get(), kSrcPathKey, plist_new_string(srcPath.c_str()));
        // Widening to 64 bits before the unsigned cast keeps the sign: -5 is stored as
        // 18446744073709551611, which readNumber turns back into -5.
        plist_dict_set_item(dict.get(), kStartTimeKey,
                            plist_new_uint(static_cast<std::uint64_t>(static_cast<std::int64_t>(startTime))));
        plist_dict_set_item(dict.get(), kDurationKey, plist_new_real(duration));
    } else {
        // A type other than video gets a content array, which is empty when there are no paths.
        // Items are appended in frame order.
        plist_t array = plist_new_array();
        for (const std::string &path : content)
            plist_array_append_item(array, plist_new_string(path.c_str()));
        plist_dict_set_item(dict.get(), kContentKey, array);
    }
    plist_dict_set_item(dict.get(), kDelayTimeKey, plist_new_real(delayTime));
    plist_dict_set_item(dict.get(), kDstPathKey, plist_new_string(dstPath.c_str()));

    char *xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(dict.get(), &xml, &length);
    // The buffer was allocated by libplist, so the text is copied and the buffer handed back to
    // the library's own release function. An empty result signals failure to writeToFile.
    std::string out = xml ? std::string(xml, length) : std::string();
    if (xml)
        plist_to_xml_free(xml);
    return out;
}

bool GifRequest::writeToFile(const std::string &path, std::string *error) const
{
    const std::string xml = toXml();
    if (xml.empty()) {
        if (error)
            *error = "Cannot encode the request";
        return false;
    }
    StagedFile file;
    // The chain stops at the first step that fails, leaving that step's error text in place; the
    // destructor of file then removes a temporary that is still there.
    return file.open(path, error) && file.write(xml.data(), xml.size(), error) && file.commit(error);
}
