/*
 * Builds 8-bit pictures in memory and describes them to the library as TriDImage values. Plane
 * owns the bytes, I420 ties three planes together, and Texture paints a plane from a continuous
 * function. The images hold raw pointers into the planes' vectors, so a plane must outlive every
 * image made from it and must not be resized meanwhile.
 */
#pragma once

// Frames and planes for the library's tests. Every plane is its own exactly sized allocation, so that a
// read past the last row of a plane is caught by AddressSanitizer.

#include "tridepth.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

struct Plane
{
    std::vector<uint8_t> bytes;
    int64_t width = 0;
    int64_t height = 0;
    int64_t stride = 0;

    Plane() = default;
    // A stride of 0 packs the rows at the width. Padding is allocated and filled after the last
    // row too: 64 x 48 with stride 80 takes 3840 bytes.
    Plane(int64_t w, int64_t h, int64_t s = 0, uint8_t fill = 0)
        : bytes(size_t((s ? s : w) * h), fill)
        , width(w)
        , height(h)
        , stride(s ? s : w)
    {
    }
    uint8_t &at(int64_t x, int64_t y) { return bytes[size_t(y * stride + x)]; }
    const uint8_t &at(int64_t x, int64_t y) const { return bytes[size_t(y * stride + x)]; }
    uint8_t *data() { return bytes.data(); }
};

struct I420
{
    Plane y, u, v;
    // Set once by the constructor; image() reads these arrays, not the planes.
    uint8_t *planes[3] = {};
    int64_t strides[3] = {};

    I420(int64_t w, int64_t h, int64_t pad = 0, uint8_t luma = 0, uint8_t chroma = 128)
        : y(w, h, pad ? w + pad : 0, luma)
        , u(w / 2, h / 2, pad ? w / 2 + pad : 0, chroma)
        , v(w / 2, h / 2, pad ? w / 2 + pad : 0, chroma)
    {
        planes[0] = y.data();
        planes[1] = u.data();
        planes[2] = v.data();
        strides[0] = y.stride;
        strides[1] = u.stride;
        strides[2] = v.stride;
    }
    // A copy would own new bytes while its pointers still led to the source's.
    I420(const I420 &) = delete;
    I420 &operator=(const I420 &) = delete;

    int64_t width() const { return y.width; }
    int64_t height() const { return y.height; }

    TriDImage image()
    {
        TriDImage img {};
        img.lWidth = width();
        img.lHeight = height();
        img.lPixelArrayFormat = TRID_FMT_I420;
        for (int i = 0; i < 3; ++i) {
            img.pixelArray.planar.pPlane[i] = planes[i];
            img.pixelArray.planar.lStride[i] = strides[i];
        }
        return img;
    }

    void randomise(uint32_t seed)
    {
        // One sequence runs through y, u and v, padding included, so a seed repeats the same bytes
        // for the same sizes and strides.
        std::mt19937 rng(seed);
        for (Plane *p : {&y, &u, &v})
            for (auto &b : p->bytes)
                b = uint8_t(rng());
    }
};

// The width is passed separately because the plane's own width counts bytes, not pixels.
inline TriDImage chunkyImage(Plane &p, int64_t width, int64_t height, int64_t format)
{
    TriDImage img {};
    img.lWidth = width;
    img.lHeight = height;
    img.lPixelArrayFormat = format;
    img.pixelArray.chunky.lLineBytes = p.stride;
    img.pixelArray.chunky.pPixel = p.data();
    return img;
}

// A smooth, corner-rich texture that can be sampled at any real position, so that shifted copies are
// exact.
class Texture
{
public:
    explicit Texture(uint32_t seed, double scale = 1.0)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // Periods from 12 to 96 pixels (times scale), the longer ones stronger, like a natural picture.
        for (auto &w : waves_) {
            // One draw sets both period and strength: 0.5 gives about 33.9 pixels (at scale 1) and
            // amplitude 18.
            const double u = unit(rng);
            const double period = 12.0 * std::pow(8.0, u) * scale;
            const double angle = 6.283185307 * unit(rng);
            w = {std::cos(angle) * 6.283185307 / period, std::sin(angle) * 6.283185307 / period,
                 6.283185307 * unit(rng), 10.0 + 16.0 * u};
        }
    }
    double operator()(double x, double y) const
    {
        double v = 128.0;
        for (const auto &w : waves_)
            v += w.amplitude * std::sin(w.kx * x + w.ky * y + w.phase);
        // Eight waves of up to 26 could reach 128 ± 208.
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    }
    // Positive shifts move the picture right and down: with dx 2.5, pixel 10 samples 7.5. Row
    // padding keeps its fill.
    void render(Plane &p, double dx, double dy) const
    {
        for (int64_t y = 0; y < p.height; ++y)
            for (int64_t x = 0; x < p.width; ++x)
                p.at(x, y) = uint8_t(std::lround((*this)(double(x) - dx, double(y) - dy)));
    }

private:
    struct Wave
    {
        double kx, ky, phase, amplitude;
    };
    Wave waves_[8];
};
