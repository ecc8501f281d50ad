#include "TdRedCyan.h"

#include "TdMem.h"

#include <cstring>

RedCyanBuf RedCyanBuffer = {};

namespace {

constexpr int64_t kRecordBytes = sizeof(RedCyanBuf);
static_assert(sizeof(RedCyanBuf) == 120);

int64_t lumaStride(int64_t width)
{
    return (width + 3) & ~int64_t(3);
}

int64_t chromaStride(int64_t width)
{
    return (width / 2 + 3) & ~int64_t(3);
}

inline int clip(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// BT.601 studio-range colour of one anaglyph pixel; the chroma terms are shared by a 2 x 2 block.
struct BlockTerms
{
    int red; // 409 Vl - 56992
    int green; // -100 (Ur - 128) - 208 Vr + 21984
    int blue; // 516 (Ur - 128) - 4640
};

inline BlockTerms blockTerms(int vl, int ur, int vr)
{
    return {409 * vl - 56992, -100 * (ur - 128) - 208 * vr + 21984, 516 * (ur - 128) - 4640};
}

struct Rgb
{
    int r, g, b;
};

inline Rgb pixel(const BlockTerms &t, int yl, int yr)
{
    return {clip((298 * yl + t.red) >> 8), clip((298 * yr + t.green) >> 8), clip((298 * yr + t.blue) >> 8)};
}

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
    return 12 * (height / 2) * chromaStride(width) + 184;
}

RedCyanBuf *zqTriD_RC_BufCreate(void *pool, int64_t width, int64_t height)
{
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

void zqTriD_RC_BufRelease(RedCyanBuf **record)
{
    if (!record || !*record)
        return;
    ZQ_TriD_MMemFree((*record)->pool, *record);
    *record = nullptr;
}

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
    const int64_t bw = r.width / 2;
    for (int64_t by = 0; by < r.height / 2; ++by) {
        const uint8_t *yl0 = r.left[0] + 2 * by * r.leftStrides[0];
        const uint8_t *yl1 = yl0 + r.leftStrides[0];
        const uint8_t *yr0 = r.right[0] + 2 * by * r.rightStrides[0];
        const uint8_t *yr1 = yr0 + r.rightStrides[0];
        const uint8_t *vl = r.left[2] + by * r.leftStrides[2];
        const uint8_t *ur = r.right[1] + by * r.rightStrides[1];
        const uint8_t *vr = r.right[2] + by * r.rightStrides[2];
        uint8_t *o0 = out + 2 * by * outStride;
        uint8_t *o1 = o0 + outStride;
        for (int64_t bx = 0; bx < bw; ++bx) {
            const BlockTerms t = blockTerms(vl[bx], ur[bx], vr[bx]);
            for (int k = 0; k < 2; ++k) {
                const int64_t x = 2 * bx + k;
                const Rgb a = pixel(t, yl0[x], yr0[x]);
                const Rgb b = pixel(t, yl1[x], yr1[x]);
                o0[3 * x] = uint8_t(a.b);
                o0[3 * x + 1] = uint8_t(a.g);
                o0[3 * x + 2] = uint8_t(a.r);
                o1[3 * x] = uint8_t(b.b);
                o1[3 * x + 1] = uint8_t(b.g);
                o1[3 * x + 2] = uint8_t(b.r);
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
    const int64_t bw = r.width / 2;
    for (int64_t by = 0; by < r.height / 2; ++by) {
        const uint8_t *yl[2] = {r.left[0] + 2 * by * r.leftStrides[0], r.left[0] + (2 * by + 1) * r.leftStrides[0]};
        const uint8_t *yr[2] = {r.right[0] + 2 * by * r.rightStrides[0], r.right[0] + (2 * by + 1) * r.rightStrides[0]};
        const uint8_t *vl = r.left[2] + by * r.leftStrides[2];
        const uint8_t *ur = r.right[1] + by * r.rightStrides[1];
        const uint8_t *vr = r.right[2] + by * r.rightStrides[2];
        uint8_t *oy[2] = {outPlanes[0] + 2 * by * outStrides[0], outPlanes[0] + (2 * by + 1) * outStrides[0]};
        uint8_t *ou = outPlanes[1] + by * outStrides[1];
        uint8_t *ov = outPlanes[2] + by * outStrides[2];
        for (int64_t bx = 0; bx < bw; ++bx) {
            const BlockTerms t = blockTerms(vl[bx], ur[bx], vr[bx]);
            for (int row = 0; row < 2; ++row) {
                for (int k = 0; k < 2; ++k) {
                    const int64_t x = 2 * bx + k;
                    const Rgb c = pixel(t, yl[row][x], yr[row][x]);
                    oy[row][x] = uint8_t(((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16);
                    if (row == 0 && k == 0) {
                        // The block's chroma comes from its top-left pixel alone, not a mean.
                        ou[bx] = uint8_t(((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128);
                        ov[bx] = uint8_t(((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128);
                    }
                }
            }
        }
    }
    return 0;
}

} // extern "C"
