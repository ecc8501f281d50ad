/* A C caller that binds the library by its two table look-ups only (dlopen + dlsym) and drives an
   engine from creation to release through the tables. */
#include "tridepth.h"

#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
/* In address-sanitised builds a read or write inside a poisoned range stops the run, which turns a
   stray access just outside the block into a visible failure. */
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
/* Both arguments are still evaluated and discarded, so the callers compile unchanged and leave no
   unused values. */
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int tridepth_dlopen_scenario(const char *path, char *message, size_t messageSize);

/* Needs message, messageSize and a fail label in the enclosing function. The do/while wrapper
   makes it one statement, so it can be followed by a semicolon anywhere a statement fits. */
#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            snprintf(message, messageSize, "line %d: %s", __LINE__, #cond);                                            \
            goto fail;                                                                                                 \
        }                                                                                                              \
    } while (0)

enum { W = 64, H = 48 };

/* The plane pointers refer to the frame's own bytes, so a Frame must be filled in place; a copied
   one would still point into the original. */
typedef struct Frame
{
    uint8_t *planes[3];
    int64_t strides[3];
    uint8_t bytes[W * H * 3 / 2];
} Frame;

static void makeFrame(Frame *f, int seed)
{
    /* Two seeds differ by a multiple of 13 at every byte, so no two input frames of one stream
       share a single sample. For i = 64 and seed 0 the sum is 448 + 3 = 451, stored as 195. */
    for (int i = 0; i < W * H * 3 / 2; ++i)
        f->bytes[i] = (uint8_t)((i * 7 + seed * 13 + (i / W) * 3) & 255);
    f->planes[0] = f->bytes;
    /* Tightly packed 4:2:0: luma takes bytes 0 to 3071, the second plane starts at 3072 and the
       third at 3840, ending at 4608. */
    f->planes[1] = f->bytes + W * H;
    f->planes[2] = f->bytes + W * H + W * H / 4;
    f->strides[0] = W;
    f->strides[1] = W / 2;
    f->strides[2] = W / 2;
}

/* One stream through an engine: rhythm, flush, reset, settings and every output kind. Answers 0 or the
   failing line. */
static int stream(const TriDInterface *t, const TriDHideInterface *hide, TriDHandle *h, int profile)
{
    /* Static storage keeps these buffers off the stack; it also means that two calls must not
       overlap. */
    static Frame frames[4], left, right, anaglyph;
    static uint8_t bgr[W * H * 3];
    int64_t stamp = -1, in;
    for (int i = 0; i < 4; ++i)
        makeFrame(&frames[i], i + profile);
    /* Filled mainly to set the planes and strides. Seed 0 never equals the seed of frames[1],
       which is 1 + profile, so leftover contents cannot satisfy the comparison at the end. */
    makeFrame(&left, 0);
    makeFrame(&right, 0);
    makeFrame(&anaglyph, 0);

    hide->SetAlgo(h, profile);
    /* Profile 4 is accepted but reads back as 3. */
    if (hide->GetAlgo(h) != (profile == 4 ? 3 : profile))
        return __LINE__;
    t->SetOffset(h, 10);
    /* The getter answers whole pixels rather than the value set: 64 x 100 / 10000 is 0.64, rounded
       down to 0. */
    if (t->GetOffset(h) != W * 100 / 10000)
        return __LINE__;
    hide->SetDepthRatio(h, 70);
    if (hide->GetDepthRatio(h) != 70)
        return __LINE__;

    /* Answer 1 means that nothing is ready yet, 2 that a picture was delivered. One input is not
       enough; from the second on, each input releases one output carrying the stamp of the frame
       before it. */
    if (t->OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides) != 1)
        return __LINE__;
    in = 100;
    if (t->InputFrame(h, &in, 1, frames[0].planes, frames[0].strides) != 0)
        return __LINE__;
    if (t->OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides) != 1)
        return __LINE__;
    in = 101;
    if (t->InputFrame(h, &in, 0, frames[1].planes, frames[1].strides) != 0)
        return __LINE__;
    if (t->OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides) != 2 || stamp != 100)
        return __LINE__;
    /* The picture was already taken, so asking again without new input answers 1. */
    if (t->OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides) != 1)
        return __LINE__;
    in = 102;
    if (t->InputFrame(h, &in, 1, frames[2].planes, frames[2].strides) != 0)
        return __LINE__;
    /* The anaglyph calls take their turn in the same rhythm as OutputFrames: each uses up one
       output and moves the stamp on by one. */
    if (t->OutputAngRedCyan_BGR(h, bgr, W * 3, &stamp) != 2 || stamp != 101)
        return __LINE__;
    in = 103;
    if (t->InputFrame(h, &in, 0, frames[3].planes, frames[3].strides) != 0)
        return __LINE__;
    if (t->OutputAngRedCyan_I420(h, anaglyph.planes, anaglyph.strides, &stamp) != 2 || stamp != 102)
        return __LINE__;
    /* No later frame will push out the last one, so the flush has to release stamp 103. After that
       the answer is 0, not 1: the stream is finished. */
    if (hide->Flush(h) != 0)
        return __LINE__;
    if (t->OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides) != 2 || stamp != 103)
        return __LINE__;
    if (t->OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides) != 0)
        return __LINE__;

    int64_t rightWidth = -1, leftWidth = -1;
    if (t->GetPruneSize(h, &rightWidth, &leftWidth) != 0 || rightWidth < 0 || leftWidth < 0)
        return __LINE__;
    /* The reset ends the flushed state: the next first frame again answers 1 and the second one 2. */
    if (t->Reset(h) != 0)
        return __LINE__;
    in = 200;
    if (t->InputFrame(h, &in, 2, frames[0].planes, frames[0].strides) != 0)
        return __LINE__;
    if (t->OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides) != 1)
        return __LINE__;
    in = 201;
    if (t->InputFrame(h, &in, 2, frames[1].planes, frames[1].strides) != 0)
        return __LINE__;
    if (t->OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides) != 2 || stamp != 200)
        return __LINE__;
    /* The stamp is that of the older frame while the picture is the newest one. Strides equal the
       widths here, so one memcmp covers all three planes. */
    if (memcmp(left.bytes, frames[1].bytes, sizeof left.bytes) != 0
        || memcmp(right.bytes, left.bytes, sizeof left.bytes))
        return __LINE__; /* a pass-through frame goes to both eyes */
    return 0;
}

int tridepth_dlopen_scenario(const char *path, char *message, size_t messageSize)
{
    void *lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    unsigned char *raw = NULL;
    /* These start out null because the fail path tests them, whichever check jumps there. */
    TriDHandle *h = NULL;
    int64_t size = 0;
    int line;
    /* There is nothing to close yet, so this returns directly instead of going through fail. */
    if (!lib) {
        snprintf(message, messageSize, "dlopen: %s", dlerror());
        return 1;
    }
    int (*getTable)(TriDInterface *) = (int (*)(TriDInterface *))dlsym(lib, "GetZqTriDInterface");
    int (*getHide)(TriDHideInterface *) = (int (*)(TriDHideInterface *))dlsym(lib, "GetZqTriDHideInterface");
    CHECK(getTable && getHide);
    CHECK(dlsym(lib, "_ZN8tridepth11tuneRatioEP12TdEngineCore") == NULL); /* internals stay hidden */
    TriDInterface t;
    TriDHideInterface hide;
    CHECK(getTable(&t) == 1);
    CHECK(getHide(&hide) == 1);
    CHECK(strcmp(hide.GetVersion()->version, "1.0.0.1") == 0);

    /* Caller memory of exactly the asked size, at every offset from a 32-byte boundary. */
    size = t.WholeMemSize(8, W, H);
    for (int alignment = 0; alignment < 32; ++alignment) {
        /* The 64 spare bytes hold up to 31 bytes of alignment shift in front and leave at least 33
           behind as a guard zone. */
        raw = (unsigned char *)malloc((size_t)size + 64);
        CHECK(raw);
        /* Moves forward to the first address whose remainder by 32 is the wanted one. With raw at
           remainder 16 and alignment 5 the shift is (5 + 32 - 16) % 32 = 21, and 16 + 21 = 37
           leaves 5. */
        unsigned char *block = raw + ((uintptr_t)alignment + 32 - (uintptr_t)raw % 32) % 32;
        /* Only the block itself may be touched. */
        POISON(raw, (size_t)(block - raw));
        POISON(block + size, (size_t)(raw + size + 64 - (block + size)));
        h = t.CreateEngine(block, 8, W, H);
        CHECK(h);
        /* Cycling by five runs each profile at several different alignments. */
        line = stream(&t, &hide, h, alignment % 5);
        if (line) {
            snprintf(message, messageSize, "caller memory at %d: stream line %d", alignment, line);
            goto fail;
        }
        t.ReleaseEngine(&h);
        /* Cleared so that a later failure cannot release the same engine twice. */
        h = NULL;
        /* The poison must be lifted before the memory goes back to the allocator. */
        UNPOISON(raw, (size_t)size + 64);
        free(raw);
        raw = NULL;
    }
    CHECK(t.CreateEngine(NULL, 8, W, H) == NULL);

    /* Self-allocating mode. */
    CHECK(hide.Init(&h) == 0);
    TriDInfo info = {8, W, H};
    TriDInfo bad = {8, 8, H};
    /* A refused setting must leave the handle usable, as the valid one that follows is given to
       the same handle. */
    CHECK(hide.SetInfo(h, bad) == 4);
    CHECK(hide.SetInfo(h, info) == 0);
    line = stream(&t, &hide, h, 0);
    if (line) {
        snprintf(message, messageSize, "self-allocated: stream line %d", line);
        goto fail;
    }
    /* The engine's code lives in the library, so the release has to come before dlclose. */
    t.ReleaseEngine(&h);
    dlclose(lib);
    return 0;

fail:
    /* h can be set only after both tables were filled, so the release entry is valid whenever this
       branch runs. */
    if (h)
        t.ReleaseEngine(&h);
    if (raw)
        UNPOISON(raw, (size_t)size + 64);
    free(raw);
    dlclose(lib);
    return 1;
}
