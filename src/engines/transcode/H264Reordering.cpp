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

// Reads fields and writes each again as it was.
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
    int ue()
    {
        const int value = m_reader.ue();
        if (value >= 0)
            m_writer.putUe(std::uint32_t(value));
        return value;
    }
    int se()
    {
        const int code = ue();
        return code & 1 ? (code + 1) / 2 : -(code / 2);
    }
    bool ok() const { return !m_reader.overrun(); }

private:
    H264BitReader &m_reader;
    BitWriter &m_writer;
};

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
            next = (last + c.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

void copyHrd(FieldCopier &c)
{
    const int count = c.ue() + 1;
    c.u(8); // bit_rate_scale, cpb_size_scale
    for (int i = 0; i < count && i < 32 && c.ok(); ++i) {
        c.ue();
        c.ue();
        c.u(1);
    }
    c.u(20); // the four delay lengths
}

// Copies a sequence parameter set's payload up to its VUI's bitstream restriction flag (writing a
// VUI, empty where the set had none) and reads the restriction. False when the payload ends early.
bool copyUpToRestriction(H264BitReader &reader, BitWriter &writer, Restriction &restriction, int &referenceFrames)
{
    FieldCopier c(reader, writer);
    const std::int64_t profile = c.u(8);
    c.u(16); // constraint flags, level
    c.ue(); // its id
    static constexpr int kChromaProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    if (std::find(std::begin(kChromaProfiles), std::end(kChromaProfiles), profile) != std::end(kChromaProfiles)) {
        const int chroma = c.ue();
        if (chroma == 3)
            c.u(1);
        c.ue(); // bit depths
        c.ue();
        c.u(1);
        if (c.flag()) { // scaling matrices
            for (int i = 0; i < (chroma != 3 ? 8 : 12) && c.ok(); ++i) {
                if (c.flag())
                    copyScalingList(c, i < 6 ? 16 : 64);
            }
        }
    }
    c.ue(); // log2_max_frame_num_minus4
    const int orderType = c.ue();
    if (orderType == 0) {
        c.ue();
    } else if (orderType == 1) {
        c.u(1);
        c.se();
        c.se();
        const int cycle = c.ue();
        for (int i = 0; i < cycle && i < 256 && c.ok(); ++i)
            c.se();
    }
    referenceFrames = c.ue();
    c.u(1); // gaps allowed
    c.ue(); // size in macroblocks
    c.ue();
    if (!c.flag()) // frame_mbs_only
        c.u(1);
    c.u(1); // direct_8x8_inference
    if (c.flag()) { // cropping
        for (int i = 0; i < 4; ++i)
            c.ue();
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
        if (c.flag()) { // chroma location
            c.ue();
            c.ue();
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
    if (restriction.present) {
        Restriction &r = restriction;
        r.motionOverBounds = reader.bit();
        r.bytesPerPictureDenominator = reader.ue();
        r.bitsPerMacroblockDenominator = reader.ue();
        r.motionLengthHorizontal = reader.ue();
        r.motionLengthVertical = reader.ue();
        r.reorderFrames = reader.ue();
        r.bufferedFrames = reader.ue();
    }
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
    if (payload.empty() || frames < 0 || frames > 16)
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
