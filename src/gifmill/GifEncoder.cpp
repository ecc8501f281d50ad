/*
 * Turns a list of RGBA pictures into the bytes of one looping GIF. The pictures are first made
 * opaque and equal in size, then libimagequant picks a single palette from a histogram over all of
 * them, and giflib writes the result to memory. The palette must be final before the first byte is
 * written, because it goes out with the screen descriptor. After that the frames pass in order
 * through one FrameMapper, which remembers what the viewer sees, and each box it returns becomes
 * one GIF image. Library handles sit in owning wrappers, so an early return on failure releases
 * them.
 */
#include "GifEncoder.h"

#include "FrameMapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Quantiser effort: 1 is slowest and best, 10 fastest. 4 is its own balanced default.
constexpr int kQuantizerSpeed = 4;

struct LiqAttrDeleter
{
    void operator()(liq_attr *p) const { liq_attr_destroy(p); }
};
struct LiqImageDeleter
{
    void operator()(liq_image *p) const { liq_image_destroy(p); }
};
struct LiqHistogramDeleter
{
    void operator()(liq_histogram *p) const { liq_histogram_destroy(p); }
};
struct LiqResultDeleter
{
    void operator()(liq_result *p) const { liq_result_destroy(p); }
};
struct ColorMapDeleter
{
    void operator()(ColorMapObject *p) const { GifFreeMapObject(p); }
};
using LiqAttrPtr = std::unique_ptr<liq_attr, LiqAttrDeleter>;
using LiqImagePtr = std::unique_ptr<liq_image, LiqImageDeleter>;
using LiqHistogramPtr = std::unique_ptr<liq_histogram, LiqHistogramDeleter>;
using LiqResultPtr = std::unique_ptr<liq_result, LiqResultDeleter>;
using ColorMapPtr = std::unique_ptr<ColorMapObject, ColorMapDeleter>;

// giflib writer state: bytes go to memory, closed exactly once.
class GifOutput
{
public:
    // Hands giflib this object's address as its user data, which is why the object must not be
    // copied. When opening fails gif() stays null, and the caller has to check it before writing.
    GifOutput()
    {
        int error = 0;
        m_gif = EGifOpen(this, &GifOutput::write, &error);
    }
    ~GifOutput() { close(); }
    GifOutput(const GifOutput &) = delete;
    GifOutput &operator=(const GifOutput &) = delete;

    GifFileType *gif() const { return m_gif; }
    std::vector<std::uint8_t> &bytes() { return m_bytes; }

    // Closing makes giflib write the end of the file, so the bytes are complete only after this
    // returns true. The pointer is cleared whatever the outcome, so the destructor's later call
    // finds null and does nothing.
    bool close()
    {
        if (!m_gif)
            return true;
        int error = 0;
        const bool ok = EGifCloseFile(m_gif, &error) == GIF_OK;
        m_gif = nullptr;
        return ok;
    }

private:
    static int write(GifFileType *gif, const GifByteType *data, int length)
    {
        // giflib takes a return value different from the requested length as a write error, so the
        // full length is reported once the bytes are stored.
        auto *self = static_cast<GifOutput *>(gif->UserData);
        if (length <= 0)
            return 0;
        self->m_bytes.insert(self->m_bytes.end(), data, data + length);
        return length;
    }

    GifFileType *m_gif = nullptr;
    std::vector<std::uint8_t> m_bytes;
};

// Blends each translucent pixel with black by scaling its colour by alpha, rounding to nearest:
// 200 at alpha 128 gives (25600 + 127) / 255 = 100. The result is opaque, so no picture brings
// transparency of its own into the palette.
void flattenOntoBlack(RgbaImage &image)
{
    std::uint8_t *p = image.pixels.data();
    const std::size_t n = image.pixels.size();
    for (std::size_t i = 0; i < n; i += 4) {
        const unsigned a = p[i + 3];
        if (a == 255)
            continue;
        p[i] = static_cast<std::uint8_t>((p[i] * a + 127) / 255);
        p[i + 1] = static_cast<std::uint8_t>((p[i + 1] * a + 127) / 255);
        p[i + 2] = static_cast<std::uint8_t>((p[i + 2] * a + 127) / 255);
        p[i + 3] = 255;
    }
}

// Stretches to exactly the given size without regard to shape; the caller chooses a size with the
// right proportions.
RgbaImage scaled(const RgbaImage &image, int width, int height)
{
    RgbaImage out(width, height);
    SwsContext *ctx = sws_getContext(image.width, image.height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_RGBA,
                                     SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!ctx)
        return out;
    // Packed RGBA lives in a single plane, so only the first pointer and stride are used.
    const std::uint8_t *src[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(image.stride()), 0, 0, 0};
    std::uint8_t *dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(out.stride()), 0, 0, 0};
    sws_scale(ctx, src, srcStride, 0, image.height, dst, dstStride);
    sws_freeContext(ctx);
    return out;
}

// Must be called after the screen descriptor and before the first frame. The identifier and the
// loop data go out as separate blocks closed by the trailer, and the chain stops at the first call
// that fails.
bool putLoopExtension(GifFileType *gif)
{
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[3] = {1, 0, 0}; // sub-block 1, loop count 0: forever
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) == GIF_OK
        && EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Writes one rectangle of the canvas as a GIF image. The indices cover the whole canvas, while
// left, top, width and height select the part that is stored.
bool putFrame(GifFileType *gif, const std::vector<std::uint8_t> &indices, int canvasWidth, int left, int top, int width,
              int height, int delay, int transparentIndex)
{
    GraphicsControlBlock gcb {};
    // Each frame stays on screen under the next one. Transparent pixels of later frames rely on
    // this to show the earlier picture.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = transparentIndex;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
        return false;
    // The null colour map makes the image use the file's global one.
    if (EGifPutImageDesc(gif, left, top, width, height, false, nullptr) != GIF_OK)
        return false;
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = top; y < top + height; ++y) {
        // Rows are canvasWidth apart even when the box is narrower: with a canvas 100 wide and
        // left 10, row 3 starts at index 310. The copy is needed because EGifPutLine takes a
        // writable row and indices is const.
        std::memcpy(line.data(), indices.data() + static_cast<std::size_t>(y) * canvasWidth + left, line.size());
        if (EGifPutLine(gif, line.data(), width) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

RgbaImage GifEncoder::fitted(const RgbaImage &image, int width, int height)
{
    if (image.width == width && image.height == height)
        return image;
    RgbaImage canvas(width, height);
    // Only alpha is written here, so the black of the borders comes from the pixels a new
    // RgbaImage starts with.
    for (std::size_t i = 3; i < canvas.pixels.size(); i += 4)
        canvas.pixels[i] = 255;
    if (image.isNull())
        return canvas;
    // The smaller ratio makes both sides fit: 400x300 into 200x200 scales by 0.5 to 200x150, with
    // 25 rows above and below. The lower clamp keeps very thin pictures visible: 1000x1 into
    // 100x100 would round to a height of 0 and becomes 1.
    const double scale = std::min(double(width) / image.width, double(height) / image.height);
    const int w = std::clamp(static_cast<int>(std::lround(image.width * scale)), 1, width);
    const int h = std::clamp(static_cast<int>(std::lround(image.height * scale)), 1, height);
    const RgbaImage inner = scaled(image, w, h);
    const int left = (width - w) / 2;
    const int top = (height - h) / 2;
    for (int y = 0; y < h; ++y)
        std::memcpy(canvas.row(top + y) + static_cast<std::size_t>(left) * 4, inner.row(y), inner.stride());
    return canvas;
}

// Takes the frames by value because it changes them in place and frees each one once it is
// written. Every failure returns through fail, which fills error if given, and the partial output
// is dropped.
std::optional<std::vector<std::uint8_t>> GifEncoder::encode(std::vector<RgbaImage> frames, int delayCentiseconds,
                                                            std::string *error)
{
    auto fail = [error](const char *message) -> std::optional<std::vector<std::uint8_t>> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    // Null pictures go first, since the front one decides the canvas size.
    frames.erase(std::remove_if(frames.begin(), frames.end(), [](const RgbaImage &f) { return f.isNull(); }),
                 frames.end());
    if (frames.empty())
        return fail("No pictures");

    // The canvas is the first picture's size, within what a GIF can describe.
    int canvasW = frames.front().width;
    int canvasH = frames.front().height;
    // One factor for both sides keeps the shape: 131070x1000 is scaled by 0.5 to 65535x500. The
    // clamp keeps the short side at 1 or more.
    if (canvasW > kMaxSide || canvasH > kMaxSide) {
        const double scale = std::min(double(kMaxSide) / canvasW, double(kMaxSide) / canvasH);
        canvasW = std::clamp(static_cast<int>(canvasW * scale), 1, kMaxSide);
        canvasH = std::clamp(static_cast<int>(canvasH * scale), 1, kMaxSide);
    }
    for (RgbaImage &frame : frames) {
        // Flattening comes before fitting, because fitted copies the scaled picture's alpha as it
        // is and does not blend it with the canvas.
        flattenOntoBlack(frame);
        if (frame.width != canvasW || frame.height != canvasH)
            frame = fitted(frame, canvasW, canvasH);
    }

    const int delay = std::clamp(delayCentiseconds, 0, 65535);
    const bool animated = frames.size() > 1;

    // libimagequant parallelises with OpenMP, whose workers spin at every barrier. For GIF-sized
    // work on a machine that is busy anyway (the app converting meanwhile) that cost far more than
    // it saved, so this thread's parallel regions run on it alone.
    omp_set_num_threads(1);

    LiqAttrPtr attr(liq_attr_create());
    if (!attr)
        return fail("Out of memory");
    liq_set_speed(attr.get(), kQuantizerSpeed);
    liq_set_max_colors(attr.get(), 256);

    LiqHistogramPtr histogram(liq_histogram_create(attr.get()));
    if (!histogram)
        return fail("Out of memory");
    for (RgbaImage &frame : frames) {
        // The image handle refers to the frame's pixels without copying them, so the frame must
        // stay unchanged until the handle is destroyed at the end of each pass.
        LiqImagePtr image(liq_image_create_rgba(attr.get(), frame.pixels.data(), canvasW, canvasH, 0));
        if (!image || liq_histogram_add_image(histogram.get(), attr.get(), image.get()) != LIQ_OK)
            return fail("Colour analysis failed");
    }
    // Later frames leave unchanged pixels transparent, so the palette needs a transparent entry.
    if (animated && liq_histogram_add_fixed_color(histogram.get(), liq_color {0, 0, 0, 0}, 0) != LIQ_OK)
        return fail("Colour analysis failed");

    liq_result *rawResult = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &rawResult) != LIQ_OK || !rawResult)
        return fail("Colour reduction failed");
    LiqResultPtr result(rawResult);
    histogram.reset();

    // The one palette of the whole file.
    const liq_palette palette = *liq_get_palette(result.get());
    if (palette.count == 0 || palette.count > 256)
        return fail("Colour reduction failed");
    // The palette above is a copy, so the result that owned the original can be released.
    result.reset();
    attr.reset();

    // All pixels are opaque by now, so an entry with alpha 0 can only come from the fixed colour
    // added above. Without one the index keeps giflib's -1, which FrameMapper also reads as "none"
    // and then draws every frame whole.
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (unsigned i = 0; i < palette.count; ++i) {
        if (palette.entries[i].a == 0) {
            transparentIndex = static_cast<int>(i);
            break;
        }
    }

    // A GIF colour map must have a power of two entries: 5 colours need 8, 200 need 256. The extra
    // entries are black and are not given to the mapper, so no pixel refers to them.
    int mapSize = 2;
    while (mapSize < static_cast<int>(palette.count))
        mapSize *= 2;
    std::vector<GifColorType> colors(static_cast<std::size_t>(mapSize), GifColorType {0, 0, 0});
    for (unsigned i = 0; i < palette.count; ++i)
        colors[i] = GifColorType {palette.entries[i].r, palette.entries[i].g, palette.entries[i].b};
    ColorMapPtr colorMap(GifMakeMapObject(mapSize, colors.data()));
    if (!colorMap)
        return fail("Out of memory");

    GifOutput output;
    GifFileType *gif = output.gif();
    if (!gif)
        return fail("Out of memory");
    // The extension blocks for looping, delay and transparency belong to the newer GIF version. It
    // has to be chosen before the screen descriptor, which writes the file header.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, canvasW, canvasH, 8, 0, colorMap.get()) != GIF_OK || !putLoopExtension(gif))
        return fail("GIF encoding failed");

    // Same order as the colour map, so the mapper's indices are valid in the file.
    std::vector<FrameMapper::Color> entries;
    for (unsigned i = 0; i < palette.count; ++i)
        entries.push_back({palette.entries[i].r, palette.entries[i].g, palette.entries[i].b});
    FrameMapper mapper(std::move(entries), transparentIndex, canvasW, canvasH);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(canvasW) * canvasH);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const FrameMapper::Box box = mapper.next(frames[f], indices);
        // The first frame has nothing below it and is drawn in full, so it declares no transparent
        // index.
        if (!putFrame(gif, indices, canvasW, box.left, box.top, box.width, box.height, delay,
                      f == 0 ? NO_TRANSPARENT_COLOR : transparentIndex))
            return fail("GIF encoding failed");
        frames[f] = RgbaImage(); // done with it
    }

    if (!output.close())
        return fail("GIF encoding failed");
    // bytes() returns a reference, so without the move the whole file would be copied.
    return std::move(output.bytes());
}
