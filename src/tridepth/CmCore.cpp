/*
 * Builds, views, copies and frees the image and matrix records that the tracking code passes
 * around as untyped pointers. The first 32-bit word of a record tells isImage and isMat which kind
 * it is, and the functions taking void pointers branch on that. Creation runs in two steps, a
 * validated header first and then _zq3d_cmCreateData for the samples, and a failure in the second
 * step releases the first. A matrix counts the holders of its data block, while an image owns what
 * imageDataOrigin points to, so a record must go back through the release function that fits how
 * it was made.
 */
#include "CmCore.h"

#include "TdMem.h"

#include <cstring>

static_assert(sizeof(CmImage) == 56);
static_assert(sizeof(CmMat) == 32);

namespace {

constexpr int32_t kImageRecord = 56;

bool isImage(const void *record)
{
    return record && static_cast<const CmImage *>(record)->nSize == kImageRecord;
}

bool isMat(const void *record)
{
    return record && (uint32_t(static_cast<const CmMat *>(record)->type) & CM_MAT_MAGIC_MASK) == uint32_t(CM_MAT_MAGIC);
}

int64_t matRowBytes(const CmMat *m)
{
    return int64_t(m->cols) * icmPixSize[m->type & CM_MAT_TYPE_MASK];
}

int64_t matBytes(const CmMat *m)
{
    // A single row keeps a step of 0; its size is the row itself.
    const int64_t step = m->step ? m->step : matRowBytes(m);
    return step * m->rows;
}

bool validDepth(uint32_t depth)
{
    switch (depth) {
    case 1:
    case 8:
    case 16:
    case 32:
    case 0x80000008u:
    case 0x80000010u:
    case 0x80000020u:
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" {

// Bytes per element, indexed by the five type bits. CM_MAKETYPE(CM_16S, 3) is 3 + 16 = 19, and
// entry 19 is 6: three channels of two bytes. Sample kind 7 has size 0, which makes
// _zq3d_cmInitMatHeader refuse it.
const int icmPixSize[32]
    = {1, 1, 2, 2, 4, 4, 8, 0, 2, 2, 4, 4, 8, 8, 16, 0, 3, 3, 6, 6, 12, 12, 24, 0, 4, 4, 8, 8, 16, 16, 32, 0};

int icmDepthToType(uint32_t depth)
{
    switch (depth) {
    case 8:
        return CM_8U;
    case 0x80000008u:
        return CM_8S;
    case 16:
        return CM_16U;
    case 0x80000010u:
        return CM_16S;
    case 0x80000020u:
        return CM_32S;
    case 32:
        return CM_32F;
    case 64:
        return CM_64F;
    default:
        return -1;
    }
}

// The checks come before the first write, so a refused call leaves mat as it was. The data pointer
// is stored without being owned: refcount stays null, and _zq3d_cmReleaseMat will then free the
// header alone.
CmMat *_zq3d_cmInitMatHeader(CmMat *mat, int rows, int cols, int type, void *data, int step)
{
    if (!mat || rows < 1 || cols < 1)
        return nullptr;
    type &= CM_MAT_TYPE_MASK;
    const int64_t rowBytes = int64_t(cols) * icmPixSize[type];
    if (rowBytes <= 0 || rowBytes > 0x7fffffff || rowBytes * rows > 0x7fffffff)
        return nullptr;
    int64_t s = step;
    // Both 0 and 0x7fffffff ask for packed rows; any other step must cover at least one full row.
    if (s == 0 || s == 0x7fffffff)
        s = rowBytes;
    else if (s < rowBytes)
        return nullptr;
    mat->type = int32_t(CM_MAT_MAGIC | type);
    if (rows == 1 || s == rowBytes)
        mat->type |= CM_MAT_CONT_FLAG;
    mat->step = rows == 1 ? 0 : int32_t(s);
    mat->refcount = nullptr;
    mat->data = static_cast<uint8_t *>(data);
    mat->rows = rows;
    mat->cols = cols;
    return mat;
}

CmMat *_zq3d_cmCreateMatHeader(int rows, int cols, int type)
{
    auto *mat = static_cast<CmMat *>(tridepth::alignedAlloc(sizeof(CmMat)));
    if (!mat)
        return nullptr;
    if (!_zq3d_cmInitMatHeader(mat, rows, cols, type, nullptr, 0)) {
        tridepth::alignedFree(mat);
        return nullptr;
    }
    return mat;
}

int _zq3d_cmCreateData(void *record)
{
    if (isMat(record)) {
        auto *m = static_cast<CmMat *>(record);
        if (m->data)
            return CM_StsBadFlag;
        // The count sits at the start of the block and the samples begin 64 bytes in, so freeing
        // the count's address frees both. A 10 x 10 CM_32F matrix takes 400 + 68 = 468 bytes.
        auto *block = static_cast<uint8_t *>(tridepth::alignedAlloc(matBytes(m) + 68));
        if (!block)
            return CM_StsNullPtr;
        m->refcount = reinterpret_cast<int32_t *>(block);
        *m->refcount = 1;
        m->data = block + 64;
        return CM_OK;
    }
    if (isImage(record)) {
        auto *img = static_cast<CmImage *>(record);
        if (img->imageData)
            return CM_StsBadFlag;
        auto *pixels = static_cast<uint8_t *>(tridepth::alignedAlloc(img->imageSize > 0 ? img->imageSize : 1));
        if (!pixels)
            return CM_StsNullPtr;
        img->imageData = img->imageDataOrigin = pixels;
        return CM_OK;
    }
    return CM_StsBadFlag;
}

CmMat *_zq3d_cmCreateMat(int rows, int cols, int type)
{
    CmMat *m = _zq3d_cmCreateMatHeader(rows, cols, type);
    if (m && _zq3d_cmCreateData(m) != CM_OK)
        _zq3d_cmReleaseMat(&m);
    return m;
}

// The data block goes only when the count falls to zero, but the header is freed on each call that
// gets a matrix. So mat must come from _zq3d_cmCreateMatHeader or _zq3d_cmCreateMat and not be a
// header on the stack.
void _zq3d_cmReleaseMat(CmMat **mat)
{
    if (!mat || !*mat)
        return;
    CmMat *m = *mat;
    *mat = nullptr;
    if (m->refcount) {
        int32_t *count = m->refcount;
        m->data = nullptr;
        m->refcount = nullptr;
        if (--*count == 0)
            tridepth::alignedFree(count);
    }
    tridepth::alignedFree(m);
}

CmImage *_zq3d_cmInitImageHeader(CmImage *image, CmSize size, uint32_t depth, int channels, int layout, int alignment)
{
    if (!image || size.width < 0 || size.height < 0 || channels < 0 || !validDepth(depth)
        || (alignment != 4 && alignment != 8))
        return nullptr;
    if (channels == 0)
        channels = 1;
    // The sign bit of depth is masked off to leave the bits per sample, and the row is rounded up
    // to whole bytes and then to the alignment. Width 5 with 3 channels of 8 bits gives 120 bits,
    // 15 bytes, and a stride of 16 at alignment 4.
    const int64_t bits = int64_t(size.width) * (depth & 0x7fffffff) * channels;
    const int64_t stride = (((bits + 7) / 8) + alignment - 1) / alignment * alignment;
    if (stride > 0x7fffffff || stride * size.height > 0x7fffffff)
        return nullptr;
    // Clearing the record drops its pixel pointers, so an image that owns pixels must be released
    // before its header is set up again.
    std::memset(image, 0, sizeof(CmImage));
    image->nSize = kImageRecord;
    image->nChannels = channels;
    image->depth = depth;
    image->layout = layout;
    image->width = size.width;
    image->height = size.height;
    image->widthStep = int32_t(stride);
    image->imageSize = int32_t(stride * size.height);
    return image;
}

CmImage *_zq3d_cmCreateImageHeader(CmSize size, uint32_t depth, int channels)
{
    auto *image = static_cast<CmImage *>(tridepth::alignedAlloc(sizeof(CmImage)));
    if (!image)
        return nullptr;
    if (!_zq3d_cmInitImageHeader(image, size, depth, channels, 0, 4)) {
        tridepth::alignedFree(image);
        return nullptr;
    }
    return image;
}

CmImage *_zq3d_cmCreateImage(CmSize size, uint32_t depth, int channels)
{
    CmImage *image = _zq3d_cmCreateImageHeader(size, depth, channels);
    if (image && _zq3d_cmCreateData(image) != CM_OK)
        _zq3d_cmReleaseImageHeader(&image);
    return image;
}

void _zq3d_cmReleaseImage(CmImage **image)
{
    if (!image || !*image)
        return;
    CmImage *img = *image;
    *image = nullptr;
    tridepth::alignedFree(img->imageDataOrigin);
    tridepth::alignedFree(img);
}

// Leaves the pixels alone, so it suits headers around memory owned elsewhere; used on an image
// from _zq3d_cmCreateImage it would lose the pixel block.
void _zq3d_cmReleaseImageHeader(CmImage **image)
{
    if (!image || !*image)
        return;
    tridepth::alignedFree(*image);
    *image = nullptr;
}

CmSize _zq3d_cmGetSize(const void *record)
{
    if (isImage(record)) {
        const auto *img = static_cast<const CmImage *>(record);
        return {img->width, img->height};
    }
    if (isMat(record)) {
        const auto *m = static_cast<const CmMat *>(record);
        return {m->cols, m->rows};
    }
    return {0, 0};
}

// For a matrix the answer is the record itself with const cast away, so writes through it change
// the caller's matrix. For an image the answer is header, which must outlive its use.
CmMat *_zq3d_cmGetMat(const void *record, CmMat *header)
{
    if (isMat(record))
        return const_cast<CmMat *>(static_cast<const CmMat *>(record));
    if (!isImage(record) || !header)
        return nullptr;
    const auto *img = static_cast<const CmImage *>(record);
    const int type = icmDepthToType(img->depth);
    if (type < 0 || img->nChannels < 1 || img->nChannels > 4)
        return nullptr;
    // Three 8-bit channels give 0 + 2 * 8 = 16, the same value as CM_MAKETYPE(CM_8U, 3).
    return _zq3d_cmInitMatHeader(header, img->height, img->width, type + (img->nChannels - 1) * 8, img->imageData,
                                 img->widthStep);
}

CmImage *CM_RenderImage(uint8_t *pixels, int width, int height, int stride, int channels)
{
    CmImage *image = _zq3d_cmCreateImageHeader({width, height}, CM_DEPTH_8U, channels);
    if (!image)
        return nullptr;
    if (!pixels || int64_t(stride) < int64_t(width) * image->nChannels) {
        _zq3d_cmReleaseImageHeader(&image);
        return nullptr;
    }
    image->widthStep = stride;
    image->imageSize = stride * height;
    image->imageData = pixels;
    image->imageDataOrigin = nullptr;
    return image;
}

void CM_FreeImage(CmImage **image)
{
    _zq3d_cmReleaseImageHeader(image);
}

CmImage *CM_CropImage(const CmImage *image, CmRect rect)
{
    // The sums are taken in 64 bits so that a large x plus width cannot wrap round and pass the
    // test.
    if (!isImage(image) || !image->imageData || (image->depth != CM_DEPTH_8U) || rect.x < 0 || rect.y < 0
        || rect.width < 1 || rect.height < 1 || int64_t(rect.x) + rect.width > image->width
        || int64_t(rect.y) + rect.height > image->height)
        return nullptr;
    CmImage *crop = _zq3d_cmCreateImage({rect.width, rect.height}, CM_DEPTH_8U, image->nChannels);
    if (!crop)
        return nullptr;
    const int64_t bytes = int64_t(rect.width) * image->nChannels;
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(crop->imageData + int64_t(y) * crop->widthStep,
                    image->imageData + int64_t(rect.y + y) * image->widthStep + int64_t(rect.x) * image->nChannels,
                    size_t(bytes));
    return crop;
}

int CM_RGB24ToGrey(const CmImage *src, CmImage *dst, int mode)
{
    if (!isImage(src) || !isImage(dst) || !src->imageData || !dst->imageData)
        return CM_StsNullPtr;
    if (src->nChannels != 3 || dst->nChannels != 1 || src->depth != CM_DEPTH_8U || dst->depth != CM_DEPTH_8U)
        return CM_StsUnsupportedFormat;
    if (src->width != dst->width || src->height != dst->height)
        return CM_StsUnmatchedSizes;
    if (mode != 1 && mode != 2)
        return CM_StsUnsupportedFormat;
    // The weights add up to 1024, so the shift by 10 keeps white at 255. Pure red 255 in mode 1
    // gives (306 * 255 + 512) >> 10 = 76.
    const int wFirst = mode == 1 ? 306 : 117;
    const int wThird = mode == 1 ? 117 : 306;
    for (int y = 0; y < src->height; ++y) {
        const uint8_t *s = src->imageData + int64_t(y) * src->widthStep;
        uint8_t *d = dst->imageData + int64_t(y) * dst->widthStep;
        for (int x = 0; x < src->width; ++x)
            d[x] = uint8_t((601 * s[3 * x + 1] + wFirst * s[3 * x] + wThird * s[3 * x + 2] + 512) >> 10);
    }
    return CM_OK;
}

int CM_YUVPlanarToGrey(CmImage *dst, const uint8_t *plane, int64_t stride, int width, int height)
{
    if (!isImage(dst) || !dst->imageData || !plane)
        return CM_StsNullPtr;
    if (dst->nChannels != 1 || dst->depth != CM_DEPTH_8U)
        return CM_StsUnsupportedFormat;
    if (dst->width != width || dst->height != height || stride < width)
        return CM_StsUnmatchedSizes;
    for (int y = 0; y < height; ++y)
        std::memcpy(dst->imageData + int64_t(y) * dst->widthStep, plane + y * stride, size_t(width));
    return CM_OK;
}

} // extern "C"
