/* Motion unit: whether the picture as a whole pans sideways, in which direction and by how many
   pixels, measured on a small grey copy of the luma plane and smoothed by a hysteresis. */
#ifndef TRIDEPTH_TDMOTION_H
#define TRIDEPTH_TDMOTION_H

#include "AmcmTracker.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TdMotion
{
    AmcmTracker *tracker;
    int32_t workWidth;
    int32_t workHeight;
    uint8_t *grey; /* workWidth x workHeight bytes, right after the record */
    int32_t frameWidth;
    int32_t frameHeight;
    int32_t heldDirection;
    int32_t framesSinceChange;
    void *pool;
} TdMotion;

/* The working size: the frame divided by one integer factor so that it fits in 320 x 240, width a
   multiple of 4 and height even. */
TRID_API void OFTImageSize(int64_t width, int64_t height, int32_t *workWidth, int32_t *workHeight);
TRID_API void zqTriDvOFImageSize_OutBuffer(int64_t width, int64_t height, int32_t *workWidth, int32_t *workHeight);
TRID_API float zqTriDvOFThreadX(void);
TRID_API float zqTriDvOFThreadY(void);
TRID_API int64_t zqTriDvOFMemSize(int64_t width, int64_t height);
TRID_API TdMotion *zqTriDvOFCreate(void *pool, int64_t width, int64_t height);
TRID_API void zqTriDvOFRelease(TdMotion **unit);
TRID_API void zqTriDvOFReset(TdMotion *unit);
/* The direction (-1, 0, +1) for a new frame's luma plane; motionX and motionY receive the measured
   global motion in frame pixels and keep their values on a frame that measures nothing. */
TRID_API int32_t zqTriDvOFDirect(TdMotion *unit, const uint8_t *luma, int64_t lumaStride, int64_t *motionX,
                                 int64_t *motionY);
/* The same for a caller that holds a grey image of the working size already. */
TRID_API int32_t zqTriDvOFDirect_OutBuffer(TdMotion *unit, const uint8_t *grey, int64_t greyStride, int64_t *motionX,
                                           int64_t *motionY);

#ifdef __cplusplus
}

namespace tridepth {

// Smooths the measured direction d: a fall to 0 is taken at once, a new non-zero direction only after
// at least 11 frames since the last change and while the vertical motion stays within 4 pixels.
int32_t ofHysteresis(int32_t &held, int32_t &framesSinceChange, int32_t d, int64_t motionY);

} // namespace tridepth
#endif

#endif
