#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the fields of an H.264 NAL unit's payload (emulation-prevention bytes removed, see
// unescaped): fixed-length numbers and Exp-Golomb codes, most significant bit first. A read past the
// end gives -1 and marks the reader as overrun.
class H264BitReader
{
public:
    H264BitReader(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    int bit()
    {
        if (m_pos >= m_size * 8) {
            m_overrun = true;
            return -1;
        }
        const int value = (m_data[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return value;
    }

    // `count` bits (at most 32) as an unsigned number; -1 past the end.
    std::int64_t bits(int count)
    {
        std::int64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const int b = bit();
            if (b < 0)
                return -1;
            value = (value << 1) | b;
        }
        return value;
    }

    // An unsigned Exp-Golomb number; -1 when it cannot be read.
    int ue()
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
        const std::int64_t number = (std::int64_t(1) << zeros) - 1 + value;
        if (number > 0x7fffffff) {
            m_overrun = true;
            return -1;
        }
        return int(number);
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
