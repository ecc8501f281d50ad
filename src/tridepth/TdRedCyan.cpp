/*
 * Composes a red-cyan picture from two I420 frames held in one allocation behind their record. A
 * caller creates the record, fills both frames through the plane and stride accessors, then asks
 * for BGR or I420 output. Both composers walk the picture in pairs of rows and in chunks: chroma
 * terms are computed once per chunk, combined with each row's luma into colours, and then stored
 * or converted back to YUV. Composing leaves the record unchanged, so it can be repeated.
 */
#include "TdRedCyan.h"

#include "TdMem.h"

#include <algorithm>
#include <cstring>

RedCyanBuf RedCyanBuffer = {};

namespace {

constexpr int64_t kRecordBytes = sizeof(RedCyanBuf);
// The left luma plane begins this many bytes into the block.
static_assert(sizeof(RedCyanBuf) == 120);

int64_t lumaStride(int64_t width)
{
    return (width + 3) & ~int64_t(3);
}

// Rounded separately from the luma stride, so it need not be half of it: width 1276 gives 1276 for
// luma but 640 here.
int64_t chromaStride(int64_t width)
{
    return (width / 2 + 3) & ~int64_t(3);
}

// BT.601 studio-range colour of the anaglyph: red from the left eye, green and blue from the right.
// A 2 x 2 block shares its chroma terms:
//   R = clip((298 Yl + 409 Vl - 56992) >> 8)
//   G = clip((298 Yr - 100 (Ur - 128) - 208 Vr + 21984) >> 8)
//   B = clip((298 Yr + 516 (Ur - 128) - 4640) >> 8)
// Rows are composed in chunks: the chroma terms spread to every pixel first, so that the colour loop
// runs over plain arrays and vectorises.
constexpr int kChunk = 512; // pixels, even

struct ChunkTerms
{
    int32_t red[kChunk];
    int32_t green[kChunk];
    int32_t blue[kChunk];
};

// Fills two entries per block, so blocks may be at most kChunk / 2. The left U plane is not
// needed, as red depends on V alone.
void spreadTerms(ChunkTerms &t, const uint8_t *vl, const uint8_t *ur, const uint8_t *vr, int blocks)
{
    for (int b = 0; b < blocks; ++b) {
        // The constants fold in the offsets and the rounding: 298 * 16 - 128 = 4640, and 409 * 128
        // + 4640 = 56992. With V at 128, luma 235 gives 65390 >> 8 = 255 and luma 16 gives 128 >>
        // 8 = 0.
        const int32_t red = 409 * vl[b] - 56992;
        const int32_t green = -100 * (ur[b] - 128) - 208 * vr[b] + 21984;
        const int32_t blue = 516 * (ur[b] - 128) - 4640;
        t.red[2 * b] = t.red[2 * b + 1] = red;
        t.green[2 * b] = t.green[2 * b + 1] = green;
        t.blue[2 * b] = t.blue[2 * b + 1] = blue;
    }
}

// Luma below 16 or strong chroma leaves the byte range: luma 0 with neutral chroma gives -19,
// which must become 0 rather than wrap.
inline __attribute__((always_inline)) uint8_t clip8(int32_t v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

struct RowColours
{
    uint8_t r[kChunk];
    uint8_t g[kChunk];
    uint8_t b[kChunk];
};

// Forced inline so that each wrapper below compiles this same loop for its own instruction set; an
// edit here reaches both variants and keeps their results equal.
inline __attribute__((always_inline)) void coloursBody(const uint8_t *yl, const uint8_t *yr, const ChunkTerms &t,
                                                       RowColours &c, int n)
{
    for (int x = 0; x < n; ++x) {
        const int32_t l = 298 * yl[x];
        const int32_t r = 298 * yr[x];
        c.r[x] = clip8((l + t.red[x]) >> 8);
        c.g[x] = clip8((r + t.green[x]) >> 8);
        c.b[x] = clip8((r + t.blue[x]) >> 8);
    }
}

// Needs no clipping: black gives 16, and white gives (220 * 255 + 128) >> 8 = 219, plus 16 = 235.
inline __attribute__((always_inline)) void lumaBody(const RowColours &c, uint8_t *y, int n)
{
    for (int x = 0; x < n; ++x)
        y[x] = uint8_t(((66 * c.r[x] + 129 * c.g[x] + 25 * c.b[x] + 128) >> 8) + 16);
}

void coloursPlain(const uint8_t *yl, const uint8_t *yr, const ChunkTerms &t, RowColours &c, int n)
{
    coloursBody(yl, yr, t, c, n);
}

void lumaPlain(const RowColours &c, uint8_t *y, int n)
{
    lumaBody(c, y, n);
}

#if defined(__x86_64__) || defined(__i386__)
// Must run only where haveAvx2() answers true; another processor would fault on its instructions.
__attribute__((target("avx2"))) void coloursAvx2(const uint8_t *yl, const uint8_t *yr, const ChunkTerms &t,
                                                 RowColours &c, int n)
{
    coloursBody(yl, yr, t, c, n);
}

__attribute__((target("avx2"))) void lumaAvx2(const RowColours &c, uint8_t *y, int n)
{
    lumaBody(c, y, n);
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

struct Kernels
{
    void (*colours)(const uint8_t *, const uint8_t *, const ChunkTerms &, RowColours &, int);
    void (*luma)(const RowColours &, uint8_t *, int);
};

// Called once per picture, so the rows pay just an indirect call. Other architectures get the
// plain pair.
Kernels kernels()
{
#if defined(__x86_64__) || defined(__i386__)
    if (haveAvx2())
        return {coloursAvx2, lumaAvx2};
#endif
    return {coloursPlain, lumaPlain};
}

// Tests the luma pointers alone, since creation sets all planes of an eye together. A zero size
// passes and composes nothing.
bool recordOk(const RedCyanBuf *r)
{
    return r && r->width >= 0 && r->height >= 0 && r->left[0] && r->right[0];
}

} // namespace

extern "C" {

int64_t zqTriD_RC_MemSize(int64_t width, int64_t height)
{
    if (width < 0 || height < 0 || (width & 1) || (height & 1))
        return 0;
    // Six chroma-sized units per eye: a luma row counts as two chroma strides, which is never less
    // than its real stride. For 640 x 480 this is 921600 bytes plus 184, of which the record takes
    // 120.
    return 12 * (height / 2) * chromaStride(width) + 184;
}

RedCyanBuf *zqTriD_RC_BufCreate(void *pool, int64_t width, int64_t height)
{
    // Unlike the allocator, this refuses a null pool. Even sizes are required because every chroma
    // sample covers a full 2 x 2 block.
    if (!pool || width <= 0 || height <= 0 || (width & 1) || (height & 1))
        return nullptr;
    const int64_t ys = lumaStride(width);
    const int64_t cs = chromaStride(width);
    const int64_t eye = ys * height + 2 * cs * (height / 2);
    auto *r = static_cast<RedCyanBuf *>(ZQ_TriD_MMemAlloc(pool, kRecordBytes + 2 * eye));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof(RedCyanBuf));
    r->pool = pool;
    r->width = width;
    r->height = height;
    uint8_t *p = reinterpret_cast<uint8_t *>(r) + kRecordBytes;
    // Planes follow each other as Y, U, V for the left eye, then the right. At 640 x 480 an eye
    // takes 460800 bytes, so the right luma starts at offset 460920. The pixels are not cleared.
    for (int e = 0; e < 2; ++e) {
        uint8_t **planes = e == 0 ? r->left : r->right;
        int64_t *strides = e == 0 ? r->leftStrides : r->rightStrides;
        planes[0] = p;
        strides[0] = ys;
        p += ys * height;
        for (int i = 1; i < 3; ++i) {
            planes[i] = p;
            strides[i] = cs;
            p += cs * (height / 2);
        }
    }
    return r;
}

// The planes lie in the same block, so pointers obtained from the accessors die with the record.
void zqTriD_RC_BufRelease(RedCyanBuf **record)
{
    if (!record || !*record)
        return;
    ZQ_TriD_MMemFree((*record)->pool, *record);
    *record = nullptr;
}

// Hands out the record's own array, not a copy: an entry replaced by the caller changes what the
// composers read.
uint8_t **zqTriD_RC_LeftBuf(RedCyanBuf *record)
{
    return record ? record->left : nullptr;
}

int64_t *zqTriD_RC_LeftStrides(RedCyanBuf *record)
{
    return record ? record->leftStrides : nullptr;
}

uint8_t **zqTriD_RC_RightBuf(RedCyanBuf *record)
{
    return record ? record->right : nullptr;
}

int64_t *zqTriD_RC_RightStrides(RedCyanBuf *record)
{
    return record ? record->rightStrides : nullptr;
}

int zqTriD_RC_GenRC_bgr(const RedCyanBuf *record, uint8_t *out, int64_t outStride)
{
    if (!recordOk(record) || !out || outStride < 3 * record->width)
        return 2;
    const RedCyanBuf &r = *record;
    const Kernels k = kernels();
    ChunkTerms terms;
    RowColours colours;
    for (int64_t by = 0; by < r.height / 2; ++by) {
        for (int64_t x0 = 0; x0 < r.width; x0 += kChunk) {
            // Width 1280 splits into 512, 512 and 256. With an even width each chunk stays even,
            // so no 2 x 2 block is cut in half.
            const int n = int(std::min<int64_t>(kChunk, r.width - x0));
            spreadTerms(terms, r.left[2] + by * r.leftStrides[2] + x0 / 2, r.right[1] + by * r.rightStrides[1] + x0 / 2,
                        r.right[2] + by * r.rightStrides[2] + x0 / 2, n / 2);
            // Both rows of a block reuse the same terms; only the luma differs.
            for (int row = 0; row < 2; ++row) {
                const int64_t y = 2 * by + row;
                k.colours(r.left[0] + y * r.leftStrides[0] + x0, r.right[0] + y * r.rightStrides[0] + x0, terms,
                          colours, n);
                uint8_t *o = out + y * outStride + 3 * x0;
                for (int x = 0; x < n; ++x) {
                    o[3 * x] = colours.b[x];
                    o[3 * x + 1] = colours.g[x];
                    o[3 * x + 2] = colours.r[x];
                }
            }
        }
    }
    return 0;
}

int zqTriD_RC_GenRC_i420(const RedCyanBuf *record, uint8_t *const outPlanes[3], const int64_t outStrides[3])
{
    if (!recordOk(record) || !outPlanes || !outStrides || !outPlanes[0] || !outPlanes[1] || !outPlanes[2]
        || outStrides[0] < record->width || outStrides[1] < record->width / 2 || outStrides[2] < record->width / 2)
        return 2;
    const RedCyanBuf &r = *record;
    const Kernels k = kernels();
    ChunkTerms terms;
    RowColours colours;
    for (int64_t by = 0; by < r.height / 2; ++by) {
        for (int64_t x0 = 0; x0 < r.width; x0 += kChunk) {
            const int n = int(std::min<int64_t>(kChunk, r.width - x0));
            spreadTerms(terms, r.left[2] + by * r.leftStrides[2] + x0 / 2, r.right[1] + by * r.rightStrides[1] + x0 / 2,
                        r.right[2] + by * r.rightStrides[2] + x0 / 2, n / 2);
            for (int row = 0; row < 2; ++row) {
                const int64_t y = 2 * by + row;
                k.colours(r.left[0] + y * r.leftStrides[0] + x0, r.right[0] + y * r.rightStrides[0] + x0, terms,
                          colours, n);
                k.luma(colours, outPlanes[0] + y * outStrides[0] + x0, n);
                // The chroma must be taken while the colours still hold the upper row, before the
                // next pass overwrites them.
                if (row != 0)
                    continue;
                // The block's chroma comes from its top-left pixel alone, not from a mean.
                uint8_t *ou = outPlanes[1] + by * outStrides[1] + x0 / 2;
                uint8_t *ov = outPlanes[2] + by * outStrides[2] + x0 / 2;
                for (int b = 0; b < n / 2; ++b) {
                    const int cr = colours.r[2 * b], cg = colours.g[2 * b], cb = colours.b[2 * b];
                    // The shift rounds down and the result stays within 16 to 240: pure red gives
                    // U = -38 + 128 = 90 and V = 112 + 128 = 240, while any grey gives 128 for
                    // both.
                    ou[b] = uint8_t(((-38 * cr - 74 * cg + 112 * cb + 128) >> 8) + 128);
                    ov[b] = uint8_t(((112 * cr - 94 * cg - 18 * cb + 128) >> 8) + 128);
                }
            }
        }
    }
    return 0;
}

} // extern "C"
