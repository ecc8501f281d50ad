/* Red-cyan anaglyph: the left eye gives red, the right eye green and blue. The buffer record holds a
   left and a right I420 frame that the engine core fills before composing. */
#ifndef TRIDEPTH_TDREDCYAN_H
#define TRIDEPTH_TDREDCYAN_H

#include "tridepth.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RedCyanBuf
{
    void *pool;
    uint8_t *left[3];
    int64_t leftStrides[3];
    uint8_t *right[3];
    int64_t rightStrides[3];
    int64_t width;
    int64_t height;
} RedCyanBuf;

/* Exported, always zero and never used. */
TRID_API extern RedCyanBuf RedCyanBuffer;

TRID_API int64_t zqTriD_RC_MemSize(int64_t width, int64_t height);
TRID_API RedCyanBuf *zqTriD_RC_BufCreate(void *pool, int64_t width, int64_t height);
TRID_API void zqTriD_RC_BufRelease(RedCyanBuf **record);
TRID_API uint8_t **zqTriD_RC_LeftBuf(RedCyanBuf *record);
TRID_API int64_t *zqTriD_RC_LeftStrides(RedCyanBuf *record);
TRID_API uint8_t **zqTriD_RC_RightBuf(RedCyanBuf *record);
TRID_API int64_t *zqTriD_RC_RightStrides(RedCyanBuf *record);
/* Compose from the record's two frames; 0, or 2 for a null argument or a stride shorter than a row. */
TRID_API int zqTriD_RC_GenRC_bgr(const RedCyanBuf *record, uint8_t *out, int64_t outStride);
TRID_API int zqTriD_RC_GenRC_i420(const RedCyanBuf *record, uint8_t *const outPlanes[3], const int64_t outStrides[3]);

#ifdef __cplusplus
}
#endif

#endif
