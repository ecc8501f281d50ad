/*
 * Screens property lists for broken structure, excessive nesting and values out of range. For
 * binary data, check validates the trailer and loads the offset table, then walk follows
 * references from the top object, using inspect for each object it enters and checkKey for
 * dictionary keys. The walk relies on check having placed every offset between header and table.
 * XML is only scanned for NUL bytes and tag depth, not parsed. The first failure ends a check with
 * false and a reason in error; success leaves error untouched.
 */
#include "PlistInputCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace PlistInputCheck {

namespace {

// Borrows the bytes without copying them, so they must stay alive and unchanged while check runs.
class BinaryChecker
{
public:
    BinaryChecker(const unsigned char *data, std::size_t size, bool refuseNulInStrings)
        : m_bytes(data)
        , m_size(size)
        , m_refuseNulInStrings(refuseNulInStrings)
    {
    }

    bool check(std::string *error)
    {
        constexpr std::uint64_t headerSize = 8, trailerSize = 32;
        // The smallest list has one object byte and one table byte between header and trailer: 8 +
        // 1 + 1 + 32 = 42 bytes.
        if (m_size < headerSize + trailerSize + 2)
            return fail(error, "the binary property list is truncated");
        if (std::memcmp(m_bytes, "bplist00", headerSize) != 0)
            return fail(error, "unsupported binary property list version");
        // The trailer is found from the end of the data. Bytes 6 and 7 hold the two widths,
        // followed by three 8-byte numbers.
        const unsigned char *trailer = m_bytes + m_size - trailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        const std::uint64_t count = bigEndian(trailer + 8, 8);
        const std::uint64_t top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        const std::uint64_t tableEnd = m_size - trailerSize;
        // Has to come before the division by m_offsetSize below; bigEndian also holds no more than
        // 8 bytes.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return fail(error, "the binary property list has a bad trailer");
        // Dividing the room avoids the overflow that count * m_offsetSize could have. With the
        // table at 80, its end at 100 and 2-byte entries, count may be 10 at most. This also
        // bounds the memory that the vectors take.
        if (count == 0 || top >= count || m_tableOffset < headerSize || m_tableOffset > tableEnd
            || count > (tableEnd - m_tableOffset) / m_offsetSize)
            return fail(error, "the binary property list has a bad offset table");
        m_offsets.resize(count);
        m_keyChecked.assign(count, false);
        for (std::uint64_t i = 0; i < count; ++i) {
            m_offsets[i] = bigEndian(m_bytes + m_tableOffset + i * m_offsetSize, m_offsetSize);
            // From here on the marker byte of each object can be read without another bounds test.
            if (m_offsets[i] < headerSize || m_offsets[i] >= m_tableOffset)
                return fail(error, "the binary property list has an object outside its bounds");
        }
        return walk(top, error);
    }

private:
    struct Container
    {
        std::uint64_t refsAt = 0;
        // Keys and values together: a dictionary with 3 entries has refCount 6 and keyCount 3, and
        // references 3 to 5 are its values.
        std::uint64_t refCount = 0;
        std::uint64_t keyCount = 0; // a dictionary's first references are its keys
    };

    // The first byte weighs most: 0x01 0x02 gives 258. The caller makes sure that width bytes can
    // be read.
    static std::uint64_t bigEndian(const unsigned char *p, unsigned width)
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // Returns false so that a caller can set the reason and leave in one statement.
    static bool fail(std::string *error, const char *why)
    {
        *error = why;
        return false;
    }

    // Reads the element count of the object at `at` (from its marker, or the integer after it
    // when the marker says 15) and where its contents start.
    bool countOf(std::uint64_t at, std::uint64_t *count, std::uint64_t *contentAt, std::string *error) const
    {
        *count = m_bytes[at] & 0x0f;
        *contentAt = at + 1;
        if (*count != 0x0f)
            return true;
        // The length must itself be an integer object (high half 1) of 1, 2, 4 or 8 bytes.
        if (*contentAt >= m_tableOffset || (m_bytes[*contentAt] >> 4) != 0x1 || (m_bytes[*contentAt] & 0x0f) > 3)
            return fail(error, "the binary property list has a bad length");
        // For 0x5F 0x11 0x01 0x00 the width is 1 << 1 = 2, the count 256, and the contents start 4
        // bytes after the first marker.
        const unsigned width = 1u << (m_bytes[*contentAt] & 0x0f);
        if (*contentAt + 1 + width > m_tableOffset)
            return fail(error, "the binary property list is truncated");
        *count = bigEndian(m_bytes + *contentAt + 1, width);
        *contentAt += 1 + width;
        return true;
    }

    // True when `units` elements of `unitSize` bytes starting at `at` lie before the offset table.
    bool fits(std::uint64_t at, std::uint64_t units, std::uint64_t unitSize) const
    {
        // The comparison comes first, or the subtraction could wrap; the division keeps a huge
        // units from overflowing a product. unitSize must not be 0.
        return at <= m_tableOffset && units <= (m_tableOffset - at) / unitSize;
    }

    // Whether the string object at `at` (ASCII or UTF-16) holds a NUL character; false with the
    // error set when it does not lie within the data.
    bool holdsNul(std::uint64_t at, bool *nul, std::string *error) const
    {
        const unsigned char kind = m_bytes[at] >> 4;
        std::uint64_t count = 0, textAt = 0;
        if (!countOf(at, &count, &textAt, error))
            return false;
        // A UTF-16 count is in 16-bit units, and a unit is NUL only if both bytes are zero: 0x00
        // 0x41 is the letter A.
        const std::uint64_t unit = kind == 0x6 ? 2 : 1;
        if (!fits(textAt, count, unit))
            return fail(error, "the binary property list is truncated");
        *nul = false;
        for (std::uint64_t i = 0; i < count && !*nul; ++i)
            *nul = bigEndian(m_bytes + textAt + i * unit, unsigned(unit)) == 0;
        return true;
    }

    bool checkKey(std::uint64_t index, std::string *error)
    {
        // Many dictionaries can share one key object, so its text is scanned only once. Only good
        // keys are remembered, since a bad one ends the whole check.
        if (m_keyChecked[index])
            return true;
        const std::uint64_t at = m_offsets[index];
        const unsigned char kind = m_bytes[at] >> 4;
        if (kind != 0x5 && kind != 0x6)
            return fail(error, "the binary property list has a dictionary key that is not a string");
        bool nul = false;
        if (!holdsNul(at, &nul, error))
            return false;
        // Applies to keys whatever m_refuseNulInStrings says.
        if (nul)
            return fail(error, "a dictionary key contains a NUL character");
        m_keyChecked[index] = true;
        return true;
    }

    // Reads the object at index; containers report where their references are.
    bool inspect(std::uint64_t index, std::optional<Container> *container, std::string *error) const
    {
        const std::uint64_t at = m_offsets[index];
        const unsigned char marker = m_bytes[at];
        const unsigned char kind = marker >> 4;
        container->reset();
        if (marker == 0x14) { // 128-bit integer: only values that fit 64 bits are kept
            // The upper 8 bytes come first and must be zero, which leaves the values 0 to 2^64 -
            // 1.
            if (!fits(at + 1, 16, 1) || bigEndian(m_bytes + at + 1, 8) != 0)
                return fail(error, "the binary property list has an integer out of range");
            return true;
        }
        if (marker == 0x33) {
            if (!fits(at + 1, 8, 1))
                return fail(error, "the binary property list is truncated");
            // Assembling the bits as an integer makes the result independent of the host's byte
            // order; memcpy then reinterprets them as a double.
            const std::uint64_t bits = bigEndian(m_bytes + at + 1, 8);
            double seconds;
            std::memcpy(&seconds, &bits, sizeof seconds);
            if (!dateSecondsFit(std::floor(seconds)))
                return fail(error, "the property list has a date out of the supported range");
            return true;
        }
        // Without the flag, strings are treated like the other scalars below.
        if ((kind == 0x5 || kind == 0x6) && m_refuseNulInStrings) {
            bool nul = false;
            if (!holdsNul(at, &nul, error))
                return false;
            // True when there is no NUL; otherwise fail sets the reason and its false is returned.
            return !nul || fail(error, "a string contains a NUL character");
        }
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return true; // other scalars are left to libplist, which checks their bounds
        std::uint64_t count = 0, refsAt = 0;
        if (!countOf(at, &count, &refsAt, error))
            return false;
        const bool isDict = kind == 0xD;
        // Without the first test a count of 2^63 would double to 0 and pass fits.
        if ((isDict && count > std::numeric_limits<std::uint64_t>::max() / 2)
            || !fits(refsAt, isDict ? count * 2 : count, m_refSize))
            return fail(error, "the binary property list has a container outside its bounds");
        *container = Container {refsAt, isDict ? count * 2 : count, isDict ? count : 0};
        return true;
    }

    // Depth-first over the object graph without recursion: refuses cycles, nesting beyond
    // kMaxNestingDepth and graphs that expand to too many values.
    bool walk(std::uint64_t top, std::string *error)
    {
        // OnPath marks containers still open above the current one, so meeting one again is a
        // cycle. Meeting a Done object again is plain sharing and allowed.
        enum : unsigned char { Unseen, OnPath, Done };
        std::vector<unsigned char> state(m_offsets.size(), Unseen);
        // Levels below an object: 0 for a scalar or an empty container, 1 for an array of numbers,
        // 2 for an array around that one.
        std::vector<int> height(m_offsets.size(), 0);
        // Values an object would amount to if each shared reference were written out, itself
        // included.
        std::vector<std::uint64_t> expanded(m_offsets.size(), 1);
        struct Frame
        {
            std::uint64_t index;
            Container container;
            std::uint64_t next = 0;
        };
        std::vector<Frame> path;

        // Marks a scalar Done at once, but pushes a container and leaves it OnPath for the main
        // loop; false means an error.
        const auto enter = [&](std::uint64_t index) {
            std::optional<Container> container;
            if (!inspect(index, &container, error))
                return false;
            if (!container) {
                state[index] = Done;
                return true;
            }
            if (path.size() >= std::size_t(kMaxNestingDepth))
                return fail(error, "the property list is nested too deeply");
            state[index] = OnPath;
            path.push_back(Frame {index, *container});
            return true;
        };

        // Folds a finished child into its parent's nesting height and expanded size.
        const auto fold = [&](std::uint64_t parent, std::uint64_t child) {
            height[parent] = std::max(height[parent], height[child] + 1);
            // An array of ten numbers counts 11, and an array that refers to it ten times 1 + 10 *
            // 11 = 111. The cap of one past the limit is enough to show that it was exceeded.
            expanded[parent] = std::min(kMaxExpandedValues + 1, expanded[parent] + expanded[child]);
            // The path length alone would miss this case: a container finished at a shallow place
            // can be referred to again deeper down, where it is not walked a second time.
            if (height[parent] >= kMaxNestingDepth)
                return fail(error, "the property list is nested too deeply");
            if (expanded[parent] > kMaxExpandedValues)
                return fail(error, "the property list holds too many values");
            return true;
        };

        if (!enter(top))
            return false;
        while (!path.empty()) {
            // Valid only until enter pushes a frame, which may move the vector's elements; nothing
            // below uses it after that call.
            Frame &frame = path.back();
            // All references are used up, so the container is finished and its figures go to the
            // one that becomes the back of path.
            if (frame.next == frame.container.refCount) {
                const std::uint64_t done = frame.index;
                state[done] = Done;
                path.pop_back();
                if (!path.empty() && !fold(path.back().index, done))
                    return false;
                continue;
            }
            const std::uint64_t parent = frame.index;
            const bool isKey = frame.next < frame.container.keyCount;
            const std::uint64_t child = bigEndian(m_bytes + frame.container.refsAt + frame.next * m_refSize, m_refSize);
            ++frame.next;
            // Must precede the uses of child as an index into the per-object vectors.
            if (child >= m_offsets.size())
                return fail(error, "the binary property list refers to a missing object");
            if (isKey && !checkKey(child, error))
                return false;
            if (state[child] == OnPath)
                return fail(error, "the binary property list contains a cycle");
            if (state[child] == Unseen) {
                if (!enter(child))
                    return false;
                if (state[child] == OnPath)
                    continue; // its figures reach the parent once it is done
            }
            // Reached for scalars and for objects finished earlier, so a shared object counts
            // again at each reference.
            if (!fold(parent, child))
                return false;
        }
        return true;
    }

    const unsigned char *m_bytes;
    std::uint64_t m_size;
    bool m_refuseNulInStrings;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    // Also the end of the object area, and so the limit for every read of an object.
    std::uint64_t m_tableOffset = 0;
    std::vector<std::uint64_t> m_offsets;
    std::vector<bool> m_keyChecked;
};

bool startsWith(const char *data, std::size_t size, std::size_t at, const char *text)
{
    const std::size_t length = std::strlen(text);
    return at + length <= size && std::memcmp(data + at, text, length) == 0;
}

// Where `text` ends after `from`, or size when it does not.
std::size_t endOf(const char *data, std::size_t size, std::size_t from, const char *text)
{
    const std::size_t length = std::strlen(text);
    for (std::size_t i = from; i + length <= size; ++i) {
        if (std::memcmp(data + i, text, length) == 0)
            return i + length;
    }
    return size;
}

} // namespace

bool dateSecondsFit(double seconds)
{
    // The upper limit is exclusive and one higher, so that 2147483647.5 still fits while
    // 2147483648 does not. NaN and infinities are refused by isfinite.
    return std::isfinite(seconds) && seconds >= double(std::numeric_limits<std::int32_t>::min())
        && seconds < double(std::numeric_limits<std::int32_t>::max()) + 1.0;
}

bool checkBinary(const unsigned char *data, std::size_t size, std::string *error, bool refuseNulInStrings)
{
    return BinaryChecker(data, size, refuseNulInStrings).check(error);
}

bool checkXmlNesting(const char *data, std::size_t size, std::string *error)
{
    if (std::memchr(data, '\0', size)) {
        *error = "the property list contains a NUL byte";
        return false;
    }
    // The <plist> element and a value's own element lie around the containers.
    constexpr int kMaxElementDepth = kMaxNestingDepth + 2;
    int depth = 0;
    std::size_t i = 0;
    while (i < size) {
        if (data[i] != '<') {
            ++i;
            continue;
        }
        // Tags inside comments, CDATA sections and processing instructions open no element, so
        // these are skipped whole. They are tested before the plain "<!", which would match the
        // first two as well.
        if (startsWith(data, size, i, "<!--")) {
            // The search starts behind the opening mark, so its own dashes cannot serve as part of
            // the closing one.
            i = endOf(data, size, i + 4, "-->");
        } else if (startsWith(data, size, i, "<![CDATA[")) {
            i = endOf(data, size, i + 9, "]]>");
        } else if (startsWith(data, size, i, "<?")) {
            i = endOf(data, size, i + 2, "?>");
        } else if (startsWith(data, size, i, "<!")) {
            // A document type, perhaps with an internal subset in brackets.
            int brackets = 0;
            for (++i; i < size; ++i) {
                // In <!DOCTYPE plist [<!ENTITY a "b">]> the first '>' lies inside the brackets and
                // does not end the declaration.
                if (data[i] == '[')
                    ++brackets;
                else if (data[i] == ']')
                    --brackets;
                else if (data[i] == '>' && brackets <= 0)
                    break;
            }
            ++i;
        } else if (startsWith(data, size, i, "</")) {
            --depth;
            i = endOf(data, size, i + 2, ">");
        } else {
            // A start tag; quoted attribute values may hold '>'.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < size; ++j) {
                if (quote) {
                    // Only the mark that opened the value closes it, so an apostrophe may stand
                    // inside double quotes.
                    if (data[j] == quote)
                        quote = 0;
                } else if (data[j] == '"' || data[j] == '\'') {
                    quote = data[j];
                } else if (data[j] == '>') {
                    break;
                }
            }
            // A tag ending in "/>" adds no level, as the test for '/' stops before ++depth:
            // <dict><key/><array> gives a depth of 2.
            if (j < size && data[j - 1] != '/' && ++depth > kMaxElementDepth) {
                *error = "the property list is nested too deeply";
                return false;
            }
            // For a tag without an end j is size, so i passes size and the loop stops.
            i = j + 1;
        }
    }
    return true;
}

} // namespace PlistInputCheck
