#include "FrameMapper.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Colour cells of 8 levels per channel (32 x 32 x 32) for the nearest-entry search.
constexpr int kCellBits = 5;
constexpr int kCellShift = 8 - kCellBits;
constexpr int kCellSide = 1 << kCellShift;
constexpr int kCellMask = (1 << kCellBits) - 1;
constexpr int kCells = 1 << (3 * kCellBits);

// "About as close": squared RGB distances d and best compare as d <= best * factor + slack.
// Tuned on synthetic and blurred-noise clips against ffmpeg's palettegen/paletteuse (see
// bench/gifmill): smaller files at equal or better PSNR.
constexpr int kKeepFactorTimes2 = 3; // 1.5
constexpr int kKeepSlack = 3; // about one level per channel
constexpr int kRunSlack = 12; // about two levels per channel

int squaredDistance(const FrameMapper::Color &c, int r, int g, int b)
{
    const int dr = c[0] - r, dg = c[1] - g, db = c[2] - b;
    return dr * dr + dg * dg + db * db;
}

} // namespace

FrameMapper::FrameMapper(std::vector<Color> palette, int transparentIndex, int width, int height)
    : m_palette(std::move(palette))
    , m_transparent(transparentIndex)
    , m_width(width)
    , m_height(height)
    , m_screen(width, height)
    , m_cells(kCells)
    , m_cellReady(kCells, 0)
{
}

const std::vector<std::uint8_t> &FrameMapper::candidatesFor(int cell)
{
    std::vector<std::uint8_t> &list = m_cells[static_cast<std::size_t>(cell)];
    if (m_cellReady[static_cast<std::size_t>(cell)])
        return list;
    m_cellReady[static_cast<std::size_t>(cell)] = 1;

    const int lo[3] = {((cell >> (2 * kCellBits)) & kCellMask) << kCellShift,
                       ((cell >> kCellBits) & kCellMask) << kCellShift, (cell & kCellMask) << kCellShift};
    const int hi[3] = {lo[0] + kCellSide - 1, lo[1] + kCellSide - 1, lo[2] + kCellSide - 1};

    // An entry can be the nearest for some colour of the cell only if it is no farther from the
    // cell than the smallest farthest-corner distance of any entry.
    int bound = std::numeric_limits<int>::max();
    std::vector<int> distanceToCell(m_palette.size(), 0);
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
        if (static_cast<int>(i) == m_transparent)
            continue;
        int dmin = 0;
        int dmax = 0;
        for (int c = 0; c < 3; ++c) {
            const int v = m_palette[i][c];
            const int outside = v < lo[c] ? lo[c] - v : (v > hi[c] ? v - hi[c] : 0);
            const int far = std::max(std::abs(v - lo[c]), std::abs(v - hi[c]));
            dmin += outside * outside;
            dmax += far * far;
        }
        distanceToCell[i] = dmin;
        bound = std::min(bound, dmax);
    }
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
        if (static_cast<int>(i) != m_transparent && distanceToCell[i] <= bound)
            list.push_back(static_cast<std::uint8_t>(i));
    }
    return list;
}

int FrameMapper::nearest(int r, int g, int b)
{
    const int cell = ((r >> kCellShift) << (2 * kCellBits)) | ((g >> kCellShift) << kCellBits) | (b >> kCellShift);
    const std::vector<std::uint8_t> &list = candidatesFor(cell);
    int best = list.empty() ? 0 : list.front();
    int bestDistance = std::numeric_limits<int>::max();
    for (std::uint8_t i : list) {
        const int d = squaredDistance(m_palette[i], r, g, b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

FrameMapper::Box FrameMapper::next(const RgbaImage &frame, std::vector<std::uint8_t> &indices)
{
    const bool first = m_first || m_transparent < 0;
    m_first = false;
    indices.assign(static_cast<std::size_t>(m_width) * m_height, 0);

    int minX = m_width, minY = m_height, maxX = -1, maxY = -1;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t *src = frame.row(y);
        std::uint8_t *shown = m_screen.row(y);
        std::uint8_t *out = indices.data() + static_cast<std::size_t>(y) * m_width;
        int previous = -1; // the colour index just left of this pixel, if drawn

        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t *px = src + static_cast<std::size_t>(x) * 4;
            std::uint8_t *screenPx = shown + static_cast<std::size_t>(x) * 4;
            const int r = px[0], g = px[1], b = px[2];
            int index = nearest(r, g, b);
            const int bestDistance = squaredDistance(m_palette[static_cast<std::size_t>(index)], r, g, b);

            if (!first) {
                const int ds = (screenPx[0] - r) * (screenPx[0] - r) + (screenPx[1] - g) * (screenPx[1] - g)
                    + (screenPx[2] - b) * (screenPx[2] - b);
                if (2 * ds <= bestDistance * kKeepFactorTimes2 + 2 * kKeepSlack) {
                    out[x] = static_cast<std::uint8_t>(m_transparent);
                    previous = -1;
                    continue;
                }
            }
            if (previous >= 0 && previous != index
                && squaredDistance(m_palette[static_cast<std::size_t>(previous)], r, g, b) <= bestDistance + kRunSlack)
                index = previous;

            const Color &c = m_palette[static_cast<std::size_t>(index)];
            previous = index;
            if (!first && screenPx[0] == c[0] && screenPx[1] == c[1] && screenPx[2] == c[2]) {
                out[x] = static_cast<std::uint8_t>(m_transparent); // already shown in this colour
                continue;
            }
            out[x] = static_cast<std::uint8_t>(index);
            screenPx[0] = c[0];
            screenPx[1] = c[1];
            screenPx[2] = c[2];
            screenPx[3] = 255;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }

    if (maxX < 0)
        return Box {}; // nothing changed: one transparent pixel keeps the frame and its delay
    return Box {minX, minY, maxX - minX + 1, maxY - minY + 1};
}
