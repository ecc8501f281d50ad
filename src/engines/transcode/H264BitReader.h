#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the fields of an H.264 NAL unit's payload (emulation-prevention bytes removed, see
// unescaped): fixed-length numbers and Exp-Golomb codes, most significant bit first. A read that
// cannot be made (past the end, or a code no field can hold) gives -1 and marks the reader as failed;
// every read after that fails too, so a caller may check once at the end.
class H264BitReader
{
public:
    // The largest number an Exp-Golomb code of the format may hold (31 leading zeros, all ones after).
    static constexpr std::int64_t kUeMax = 0xfffffffe;

    H264BitReader(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    int bit()
    {
        if (m_overrun || m_pos / 8 >= m_size) {
            m_overrun = true;
            return -1;
        }
        const int value = (m_data[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return value;
    }

    // `count` bits (0 to 32) as an unsigned number; -1 past the end.
    std::int64_t bits(int count)
    {
        if (count < 0 || count > 32) {
            m_overrun = true;
            return -1;
        }
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const int b = bit();
            if (b < 0)
                return -1;
            value = (value << 1) | b;
        }
        return value;
    }

    // An unsigned Exp-Golomb number, 0 to kUeMax; -1 when it cannot be read. A code of 32 leading
    // zeros or more holds no number of the format: the payload is damaged.
    std::int64_t ue()
    {
        int zeros = 0;
        for (int b = bit(); b == 0; b = bit()) {
            if (++zeros > 31) {
                m_overrun = true;
                return -1;
            }
        }
        if (m_overrun)
            return -1;
        const std::int64_t value = bits(zeros);
        if (value < 0)
            return -1;
        return (std::int64_t(1) << zeros) - 1 + value;
    }

    // The signed number an Exp-Golomb code number stands for: 1, -1, 2, -2... for 1, 2, 3, 4...
    // (-(2^31 - 1) to 2^31 - 1 over the numbers ue gives).
    static std::int64_t signedOf(std::int64_t codeNumber)
    {
        return codeNumber % 2 ? (codeNumber + 1) / 2 : -(codeNumber / 2);
    }

    bool overrun() const { return m_overrun; }

    // A NAL unit's payload without its emulation-prevention bytes.
    static std::vector<std::uint8_t> unescaped(const std::uint8_t *nal, std::size_t length)
    {
        std::vector<std::uint8_t> out;
        out.reserve(length);
        int zeros = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (zeros >= 2 && nal[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = nal[i] == 0 ? zeros + 1 : 0;
            out.push_back(nal[i]);
        }
        return out;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_overrun = false;
};
