/* Depth unit: guesses from one frame how far each region of the picture is, by segmenting a ninth-size
   image, predicting a depth at sample points with a small fixed-point perceptron fed with 56 colour and
   texture features, averaging per region and smoothing along colour edges. */
#ifndef TRIDEPTH_TDDEPTH_H
#define TRIDEPTH_TDDEPTH_H

#include "tridepth.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Matrices of 64-bit fixed-point values (type code 5), rows step bytes apart. */
typedef struct A3DMat
{
    int32_t type;
    int32_t step;
    int32_t reserved[2];
    int64_t *data;
    int32_t rows;
    int32_t cols;
} A3DMat;

typedef struct AnnMlp
{
    int64_t layerSizes[4];
    int64_t layerCount;
    int64_t activation;
    const int64_t *weights; /* input scale, layers (with a bias row each), output scale, inverse scale */
    int64_t maxLayerSize;
    int64_t batchBudget;
    int32_t *nonZero; /* per layer and output, the inputs with a weight (null: every input) */
} AnnMlp;

enum { A3D_CENTRES = 64, A3D_CENTRE_WORDS = 11 };

typedef struct A3DUnit
{
    void *pool;
    AnnMlp *mlp;
    A3DMat *featureMin;
    A3DMat *featureMax;
    int64_t reciprocalRange[56];
    A3DMat *pcaMean;
    A3DMat *pcaEigenvectors;
    int32_t centres[A3D_CENTRES * A3D_CENTRE_WORDS];
    int64_t camber;
} A3DUnit;

/* Disjoint sets of (rank, parent, size) entries. */
typedef struct Universe
{
    int32_t count;
    int32_t *entries;
} Universe;

TRID_API int64_t A3D_GetMemorySize(int64_t width, int64_t height);
/* 0, or 2 when the pool has no room for the unit. */
TRID_API int A3D_Init(void *pool, A3DUnit **unit);
/* frame: format 80 (planar I420), 20 (packed three-byte YUV) or 22 (packed YUYV). depth: an 8-bit map
   either of the frame's size or of a ninth of it in each direction (integer division). 0, or 2 for a
   null argument, a frame smaller than 9 in either direction, a destination of another size, or planes
   and strides that cannot hold the sizes; 3 when the pool has no room for the working images. */
TRID_API int A3D_GetDepthMap(A3DUnit *unit, const TriDImage *frame, TriDImage *depth);
TRID_API int64_t A3D_CamberEnable(A3DUnit *unit, int64_t on);
TRID_API void A3D_UnInit(A3DUnit **unit);

TRID_API A3DMat *CreateMat(void *pool, int rows, int cols, int type);
TRID_API A3DMat *GenMat(void *pool, int rows, int cols, int type, int64_t *data);
TRID_API A3DMat *InitMatHeader(A3DMat *mat, int rows, int cols, int type, int64_t *data);
TRID_API void ReleaseMat(void *pool, A3DMat **mat);
TRID_API A3DMat *GetRows(const A3DMat *mat, A3DMat *view, int start, int end);
TRID_API A3DMat *GetCols(const A3DMat *mat, A3DMat *view, int start, int end);
TRID_API int Repeat(const A3DMat *src, A3DMat *dst);
/* c := a b, each product of two entries (taken as 32-bit integers) shifted right by 10 before it is
   added. 0, -1 for a null matrix, -2 when the sizes do not match. */
TRID_API int MatMulF(const A3DMat *a, const A3DMat *b, A3DMat *c);
/* c[j] := sum over i of (a[i] b[j][i]) >> 10, for a one-row a. */
TRID_API int MatMulF2(const A3DMat *a, const A3DMat *b, A3DMat *c);
TRID_API int ProjectPCA(void *pool, const A3DMat *data, const A3DMat *mean, const A3DMat *eigenvectors, A3DMat *result);

TRID_API Universe *universe_init(void *pool, int count);
TRID_API int universe_find(Universe *u, int element);
TRID_API void universe_join(Universe *u, int a, int b);
TRID_API int universe_size(const Universe *u, int root);
TRID_API void universe_UnInit(void *pool, Universe **u);
TRID_API uint32_t RootLong(uint32_t value);

TRID_API int ANN_MLP_load(void *pool, AnnMlp **mlp);
/* One input vector of layerSizes[0] values to the one output value. */
TRID_API int ANN_MLP_Predict(const AnnMlp *mlp, const int64_t *input, int64_t *output);
TRID_API void ANN_MLP_release(void *pool, AnnMlp **mlp);

TRID_API void InitCenter(int32_t *centres, int k);
TRID_API int AddNode(int32_t *centres, int k, const int32_t *point);
TRID_API int64_t ReCalCenter(int32_t *centres, int k);

/* Enlarges a map three times in each direction; 1 (nothing written) for a destination row shorter than
   three source rows. */
TRID_API int GrayImageResample3X3(const uint8_t *src, int width, int height, int64_t srcStride, uint8_t *dst,
                                  int64_t dstStride);

#ifdef __cplusplus
}

namespace tridepth {

constexpr int kDepthFeatures = 56;

// A sample point of a frame, where a depth is predicted: its position in 1/1024 of the frame, the
// region it belongs to and its 56 raw features (before scaling).
struct DepthSample
{
    int32_t nx;
    int32_t ny;
    int32_t region;
    int64_t features[kDepthFeatures];
};

// Steps 1 to 6 of the depth map: visit is called for every sample of the frame. Answers as
// A3D_GetDepthMap does.
using DepthSampleVisitor = void (*)(const DepthSample &sample, void *context);
int depthSamples(void *pool, const TriDImage *frame, DepthSampleVisitor visit, void *context);

// The perceptron's depth for a prediction p: (5242880 / p) x 8 - 40960 with p clamped to 1..1024,
// at most 261120 (a depth of 1 is 262144).
int64_t depthFromPrediction(int64_t p);

// The list of non-zero weights that ANN_MLP_Predict walks, for a perceptron whose weights were
// replaced; taken from pool.
int32_t *annNonZeroWeights(void *pool, const AnnMlp *mlp);

// The small map's value of a region of depth d (0..1) on row y of h rows: with camber, a ramp that
// adds half a unit at the top row and nothing at the bottom, then four fifths of it.
uint8_t smallMapValue(float d, int y, int h, bool camber);

// Scales raw features by the model's ranges: (f - min) x 1024 / (max - min).
void scaleFeatures(const int64_t *raw, const int64_t *min, const int64_t *max, int64_t *scaled);

} // namespace tridepth
#endif

#endif
