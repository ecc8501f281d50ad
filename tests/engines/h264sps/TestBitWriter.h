#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes H.264 syntax by hand: fixed-length numbers and Exp-Golomb codes of any length, most
// significant bit first, so that a test can build a NAL unit holding codes no encoder writes.
class TestBitWriter
{
public:
    TestBitWriter &u(std::uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit(int((value >> i) & 1));
        return *this;
    }
    // An Exp-Golomb code of `value` (up to 2^64 - 2): as many zeros as the code number has bits
    // after its first.
    TestBitWriter &ue(std::uint64_t value)
    {
        const std::uint64_t code = value + 1;
        int length = 0;
        while ((code >> length) > 1)
            ++length;
        return u(0, length).u(code, length + 1);
    }
    TestBitWriter &se(std::int64_t value)
    {
        return ue(value > 0 ? 2 * std::uint64_t(value) - 1 : 2 * (0 - std::uint64_t(value)));
    }
    // A code of `zeros` leading zeros and as many bits after its one: longer than any field allows
    // when `zeros` passes 31.
    TestBitWriter &zerosThenOne(int zeros)
    {
        u(0, zeros);
        bit(1);
        return u(0, zeros);
    }
    std::size_t size() const { return m_count; }

    // The bits ended by the stop bit and aligned, as a NAL unit behind `header`, emulation
    // prevention bytes inserted; `stop` false leaves the payload as it is (cut short).
    std::vector<std::uint8_t> nal(std::uint8_t header, bool stop = true) const
    {
        TestBitWriter ended = *this;
        if (stop) {
            ended.bit(1);
            while (ended.m_count % 8)
                ended.bit(0);
        }
        std::vector<std::uint8_t> out {header};
        int zeros = 0;
        for (const std::uint8_t byte : ended.m_bytes) {
            if (zeros >= 2 && byte <= 3) {
                out.push_back(3);
                zeros = 0;
            }
            out.push_back(byte);
            zeros = byte == 0 ? zeros + 1 : 0;
        }
        return out;
    }

private:
    void bit(int value)
    {
        if (m_count % 8 == 0)
            m_bytes.push_back(0);
        if (value)
            m_bytes.back() |= std::uint8_t(0x80 >> (m_count % 8));
        ++m_count;
    }

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_count = 0;
};
