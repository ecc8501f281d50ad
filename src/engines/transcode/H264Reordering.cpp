#include "H264Reordering.h"

#include "H264BitReader.h"

#include <algorithm>
#include <vector>

namespace {

class BitWriter
{
public:
    void put(std::uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            putBit(int((value >> i) & 1));
    }
    void putUe(std::uint32_t value)
    {
        const std::uint64_t code = std::uint64_t(value) + 1;
        int length = 0;
        while ((code >> length) > 1)
            ++length;
        put(0, length);
        put(code, length + 1);
    }
    // The payload ended by its stop bit and aligned.
    std::vector<std::uint8_t> finished()
    {
        putBit(1);
        while (m_count % 8)
            putBit(0);
        return m_bytes;
    }

private:
    void putBit(int bit)
    {
        if (m_count % 8 == 0)
            m_bytes.push_back(0);
        if (bit)
            m_bytes.back() |= std::uint8_t(0x80 >> (m_count % 8));
        ++m_count;
    }

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_count = 0;
};

// Reads fields and writes each again as it was. A number past the range its field allows refuses the
// set: it is damaged, or made to break its reader, and nothing in it can be trusted.
class FieldCopier
{
public:
    FieldCopier(H264BitReader &reader, BitWriter &writer)
        : m_reader(reader)
        , m_writer(writer)
    {
    }
    std::int64_t u(int count)
    {
        const std::int64_t value = m_reader.bits(count);
        if (value >= 0)
            m_writer.put(std::uint64_t(value), count);
        return value;
    }
    bool flag() { return u(1) == 1; }
    // An unsigned Exp-Golomb field of 0 to `max`; -1 when it cannot be read or lies past `max`.
    std::int64_t ue(std::int64_t max = H264BitReader::kUeMax)
    {
        const std::int64_t value = m_reader.ue();
        if (value < 0 || !within(value, 0, max))
            return -1;
        m_writer.putUe(std::uint32_t(value));
        return value;
    }
    // A signed Exp-Golomb field of `min` to `max`; 0 when it cannot be read or lies outside.
    std::int64_t se(std::int64_t min, std::int64_t max)
    {
        const std::int64_t code = m_reader.ue();
        if (code < 0)
            return 0;
        const std::int64_t value = H264BitReader::signedOf(code);
        if (!within(value, min, max))
            return 0;
        m_writer.putUe(std::uint32_t(code));
        return value;
    }
    // A number read by the caller itself checked against its field's range.
    bool within(std::int64_t value, std::int64_t min, std::int64_t max)
    {
        if (value < min || value > max)
            m_refused = true;
        return !m_refused;
    }
    bool ok() const { return !m_reader.overrun() && !m_refused; }

private:
    H264BitReader &m_reader;
    BitWriter &m_writer;
    bool m_refused = false;
};

// The greatest number of frames a decoded picture buffer holds at any level, and so the most
// reference frames or frames of reordering a set may state.
constexpr int kMaxBufferedFrames = 16;
// The most macroblocks a picture may have across (and down, in frame or field rows) at any level.
constexpr int kMaxMacroblocks = 1055;

// The VUI's bitstream restriction; the values a set without one implies.
struct Restriction
{
    bool present = false;
    int motionOverBounds = 1;
    int bytesPerPictureDenominator = 2;
    int bitsPerMacroblockDenominator = 1;
    int motionLengthHorizontal = 16;
    int motionLengthVertical = 16;
    int reorderFrames = 0;
    int bufferedFrames = -1; // -1: as many as the level allows
};

void copyScalingList(FieldCopier &c, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size && c.ok(); ++j) {
        if (next != 0)
            next = int((last + c.se(-128, 127) + 256) % 256);
        last = next == 0 ? last : next;
    }
}

void copyHrd(FieldCopier &c)
{
    const std::int64_t count = c.ue(31) + 1; // cpb_cnt_minus1
    c.u(8); // bit_rate_scale, cpb_size_scale
    for (std::int64_t i = 0; i < count && c.ok(); ++i) {
        c.ue(); // bit_rate_value_minus1, cpb_size_value_minus1
        c.ue();
        c.u(1);
    }
    c.u(20); // the four delay lengths
}

// Reads the bitstream restriction (not copied: the caller writes its own).
void readRestriction(H264BitReader &reader, FieldCopier &check, Restriction &r)
{
    const auto number = [&](std::int64_t max) {
        const std::int64_t value = reader.ue();
        return value >= 0 && check.within(value, 0, max) ? int(value) : 0;
    };
    r.motionOverBounds = reader.bit();
    r.bytesPerPictureDenominator = number(16);
    r.bitsPerMacroblockDenominator = number(16);
    r.motionLengthHorizontal = number(16);
    r.motionLengthVertical = number(16);
    r.reorderFrames = number(kMaxBufferedFrames);
    r.bufferedFrames = number(kMaxBufferedFrames);
}

// Copies a sequence parameter set's payload up to its VUI's bitstream restriction flag (writing a
// VUI, empty where the set had none) and reads the restriction. False when the payload ends early or
// a field lies past its range.
bool copyUpToRestriction(H264BitReader &reader, BitWriter &writer, Restriction &restriction, int &referenceFrames)
{
    FieldCopier c(reader, writer);
    const std::int64_t profile = c.u(8);
    c.u(16); // constraint flags, level
    c.ue(31); // its id
    // Without chroma_format_idc the pictures are 4:2:0.
    std::int64_t chroma = 1;
    bool separatePlanes = false;
    static constexpr int kChromaProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    if (std::find(std::begin(kChromaProfiles), std::end(kChromaProfiles), profile) != std::end(kChromaProfiles)) {
        chroma = c.ue(3);
        if (chroma == 3)
            separatePlanes = c.flag();
        c.ue(6); // bit depths, less 8
        c.ue(6);
        c.u(1);
        if (c.flag()) { // scaling matrices
            for (int i = 0; i < (chroma != 3 ? 8 : 12) && c.ok(); ++i) {
                if (c.flag())
                    copyScalingList(c, i < 6 ? 16 : 64);
            }
        }
    }
    c.ue(12); // log2_max_frame_num_minus4
    const std::int64_t orderType = c.ue(2);
    if (orderType == 0) {
        c.ue(12); // log2_max_pic_order_cnt_lsb_minus4
    } else if (orderType == 1) {
        constexpr std::int64_t kOffsetLimit = 0x7fffffff;
        c.u(1);
        c.se(-kOffsetLimit, kOffsetLimit); // offset_for_non_ref_pic
        c.se(-kOffsetLimit, kOffsetLimit); // offset_for_top_to_bottom_field
        const std::int64_t cycle = c.ue(255);
        for (std::int64_t i = 0; i < cycle && c.ok(); ++i)
            c.se(-kOffsetLimit, kOffsetLimit);
    }
    referenceFrames = int(c.ue(kMaxBufferedFrames));
    c.u(1); // gaps allowed
    const std::int64_t width = c.ue(kMaxMacroblocks - 1) + 1; // in macroblocks
    const std::int64_t heightUnits = c.ue(kMaxMacroblocks - 1) + 1; // in frame or field rows of them
    const bool framesOnly = c.flag();
    if (!framesOnly)
        c.u(1);
    c.u(1); // direct_8x8_inference
    if (c.flag()) { // cropping, in units of chroma samples (and of field rows)
        const std::int64_t planes = separatePlanes ? 0 : chroma;
        const std::int64_t unitX = planes == 1 || planes == 2 ? 2 : 1;
        const std::int64_t unitY = (framesOnly ? 1 : 2) * (planes == 1 ? 2 : 1);
        const std::int64_t across = 16 * width / unitX;
        const std::int64_t down = 16 * heightUnits * (framesOnly ? 1 : 2) / unitY;
        // Each pair leaves at least one unit of the picture.
        const std::int64_t left = c.ue(across - 1);
        c.ue(across - 1 - std::max<std::int64_t>(left, 0));
        const std::int64_t top = c.ue(down - 1);
        c.ue(down - 1 - std::max<std::int64_t>(top, 0));
    }
    const int vui = reader.bit();
    writer.put(1, 1);
    if (vui == 1) {
        if (c.flag() && c.u(8) == 255) // aspect ratio, sample size
            c.u(32);
        if (c.flag()) // overscan
            c.u(1);
        if (c.flag()) { // video signal type
            c.u(4);
            if (c.flag()) // colour description
                c.u(24);
        }
        if (c.flag()) { // chroma location, top and bottom field
            c.ue(5);
            c.ue(5);
        }
        if (c.flag()) { // timing: num_units_in_tick, time_scale, fixed_frame_rate
            c.u(32);
            c.u(32);
            c.u(1);
        }
        const bool nal = c.flag();
        if (nal)
            copyHrd(c);
        const bool vcl = c.flag();
        if (vcl)
            copyHrd(c);
        if (nal || vcl)
            c.u(1); // low_delay_hrd
        c.u(1); // pic_struct_present
        restriction.present = reader.bit() == 1;
    } else {
        writer.put(0, 8); // no aspect ratio, overscan, signal type, chroma location, timing, HRD, picture structure
    }
    if (restriction.present)
        readRestriction(reader, c, restriction);
    return c.ok() && vui >= 0 && referenceFrames >= 0;
}

std::vector<std::uint8_t> payloadOf(const std::uint8_t *nal, std::size_t length)
{
    return length > 1 && (nal[0] & 0x1f) == 7 ? H264BitReader::unescaped(nal + 1, length - 1)
                                              : std::vector<std::uint8_t>();
}

} // namespace

namespace H264Reordering {

std::optional<int> stated(const std::uint8_t *nal, std::size_t length)
{
    const std::vector<std::uint8_t> payload = payloadOf(nal, length);
    if (payload.empty())
        return std::nullopt;
    H264BitReader reader(payload.data(), payload.size());
    BitWriter scratch;
    Restriction restriction;
    int referenceFrames = 0;
    if (!copyUpToRestriction(reader, scratch, restriction, referenceFrames) || !restriction.present)
        return std::nullopt;
    return restriction.reorderFrames;
}

QByteArray restated(const std::uint8_t *nal, std::size_t length, int frames)
{
    const std::vector<std::uint8_t> payload = payloadOf(nal, length);
    if (payload.empty() || frames < 0 || frames > kMaxBufferedFrames)
        return {};
    H264BitReader reader(payload.data(), payload.size());
    BitWriter writer;
    Restriction r;
    int referenceFrames = 0;
    if (!copyUpToRestriction(reader, writer, r, referenceFrames))
        return {};
    writer.put(1, 1); // bitstream_restriction_flag
    writer.put(std::uint64_t(r.motionOverBounds), 1);
    writer.putUe(std::uint32_t(r.bytesPerPictureDenominator));
    writer.putUe(std::uint32_t(r.bitsPerMacroblockDenominator));
    writer.putUe(std::uint32_t(r.motionLengthHorizontal));
    writer.putUe(std::uint32_t(r.motionLengthVertical));
    writer.putUe(std::uint32_t(frames));
    // The buffer holds the reference frames and the frames waiting to show.
    const int buffered = r.bufferedFrames >= 0 ? r.bufferedFrames : referenceFrames;
    writer.putUe(std::uint32_t(std::max({buffered, referenceFrames, frames})));

    QByteArray out;
    out.reserve(qsizetype(length) + 4);
    out.append(char(nal[0]));
    int zeros = 0;
    for (const std::uint8_t byte : writer.finished()) {
        if (zeros >= 2 && byte <= 3) {
            out.append(char(3));
            zeros = 0;
        }
        out.append(char(byte));
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

} // namespace H264Reordering
