/*
 * Turns each input into an H.264 sequence parameter set, has H264Reordering read and rewrite it,
 * and returns the first contradiction with FFmpeg as text. disagreement() drives the rest: it
 * first holds the rewriter against itself, then passes the original and the restated set through
 * the same two FFmpeg readers, bitstreamFields() and pictureSize(), and compares the results. The
 * field list is not returned by FFmpeg but caught from its log, through a process-wide callback
 * and the shared pointer g_traced, so two checks must not run at the same time in one process.
 */
#include "SpsCheck.h"

#include "H264BitReader.h"
#include "H264Reordering.h"
#include "TestBitWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// The fields the coded-bitstream reader traced, in the order it read them.
using Fields = std::vector<std::pair<std::string, std::int64_t>>;

// Where keepTrace() appends; it points at a local of bitstreamFields() and is set only while
// av_bsf_init() runs there. Null means that log messages are dropped.
Fields *g_traced = nullptr;

// Keeps the trace lines of the coded-bitstream reader ("<position> <name> <bits> = <value>") while
// a set is read, and drops every other message (the readers' complaints about damaged sets).
void keepTrace(void *, int, const char *format, va_list args)
{
    if (!g_traced)
        return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    long position = 0;
    char name[256];
    char bits[128];
    long long value = 0;
    // A line such as "0 profile_idc 01100100 = 100" converts all four parts and is kept as
    // profile_idc, 100. The test for a column of only 0 and 1 keeps out messages that merely
    // happen to have the same shape. The widths 255 and 127 leave room for the terminating zero in
    // each buffer.
    if (std::sscanf(line, "%ld %255s %127s = %lld", &position, name, bits, &value) == 4
        && std::strspn(bits, "01") == std::strlen(bits))
        g_traced->emplace_back(name, value);
}

// Gives the first field of that name, as a name can occur more than once in a set. The default of
// -1 makes a missing flag differ from both 0 and 1.
std::int64_t field(const Fields &fields, const std::string &name, std::int64_t absent = -1)
{
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const auto &f) { return f.first == name; });
    return found == fields.end() ? absent : found->second;
}

// The FFmpeg free functions that take a pointer to the pointer also null it; here that touches
// only the deleter's own copy, which is harmless as unique_ptr is done with it.
struct BsfFreer
{
    void operator()(AVBSFContext *ctx) const { av_bsf_free(&ctx); }
};
struct ParserFreer
{
    void operator()(AVCodecParserContext *parser) const { av_parser_close(parser); }
};
struct ContextFreer
{
    void operator()(AVCodecContext *ctx) const { avcodec_free_context(&ctx); }
};

// Puts the four-byte start code before each unit, so 67 42 becomes 00 00 00 01 67 42. The units
// must already hold their header byte and emulation-prevention bytes.
Bytes startCodeForm(std::initializer_list<const Bytes *> units)
{
    Bytes out;
    for (const Bytes *unit : units) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), unit->begin(), unit->end());
    }
    return out;
}

// Every field of the set as FFmpeg's coded-bitstream reader reads it; nullopt when it refuses the set.
std::optional<Fields> bitstreamFields(const Bytes &sps)
{
    AVBSFContext *raw = nullptr;
    const AVBitStreamFilter *filter = av_bsf_get_by_name("trace_headers");
    if (!filter || av_bsf_alloc(filter, &raw) < 0)
        return std::nullopt;
    // Owned from here on, so that each return below frees the filter, its parameters and the
    // extradata hung on them.
    const std::unique_ptr<AVBSFContext, BsfFreer> bsf(raw);
    const Bytes data = startCodeForm({&sps});
    bsf->par_in->codec_type = AVMEDIA_TYPE_VIDEO;
    bsf->par_in->codec_id = AV_CODEC_ID_H264;
    // The filter context frees this buffer itself, so it has to come from FFmpeg's allocator. The
    // zeroed padding is there because FFmpeg's readers may read past the end; extradata_size
    // leaves it out.
    bsf->par_in->extradata = static_cast<std::uint8_t *>(av_mallocz(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!bsf->par_in->extradata)
        return std::nullopt;
    std::memcpy(bsf->par_in->extradata, data.data(), data.size());
    bsf->par_in->extradata_size = int(data.size());
    Fields fields;
    // The set is handed over as extradata, which this filter reads while it is initialised, so no
    // packet is ever sent. The pointer is cleared before any return, as it would otherwise outlive
    // the local list.
    g_traced = &fields;
    const int result = av_bsf_init(bsf.get());
    g_traced = nullptr;
    if (result < 0 || fields.empty())
        return std::nullopt;
    return fields;
}

// The picture size libavcodec's H.264 parser (the decoder's reader of parameter sets) gives a picture
// whose picture parameter set refers to the set; nullopt when it refuses the set.
std::optional<std::pair<int, int>> pictureSize(const Bytes &sps)
{
    // The header byte is skipped, so the set must not be empty: size() - 1 would wrap. The 24 bits
    // passed over next are the profile, the constraint flags and the level, which stand before the
    // set's id.
    const Bytes payload = H264BitReader::unescaped(sps.data() + 1, sps.size() - 1);
    H264BitReader reader(payload.data(), payload.size());
    reader.bits(24);
    const std::int64_t id = reader.ue();
    // The format numbers these sets 0 to 31. The id is needed because the picture parameter set
    // built below has to name this very set for the parser to find it.
    if (id < 0 || id > 31)
        return std::nullopt;
    // One picture parameter set of CAVLC, one slice group and no options; an IDR slice of the
    // first macroblock, an I slice, of that set (what follows is not read for the size).
    const Bytes pps = TestBitWriter()
                          .ue(0)
                          .ue(std::uint64_t(id))
                          .u(0, 2)
                          .ue(0)
                          .ue(0)
                          .ue(0)
                          .u(0, 3)
                          .se(0)
                          .se(0)
                          .se(0)
                          .u(0, 3)
                          .nal(0x68);
    const Bytes slice = TestBitWriter().ue(0).ue(7).ue(0).u(0xaaaaaaaa, 32).nal(0x65);
    Bytes data = startCodeForm({&sps, &pps, &slice});
    // The length is taken before the padding is added, so that the parser is given the three units
    // and not the zeros behind them.
    const std::size_t size = data.size();
    data.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);

    const std::unique_ptr<AVCodecParserContext, ParserFreer> parser(av_parser_init(AV_CODEC_ID_H264));
    const std::unique_ptr<AVCodecContext, ContextFreer> context(avcodec_alloc_context3(nullptr));
    if (!parser || !context)
        return std::nullopt;
    // Declares the buffer one whole frame, so the parser reads its headers at once instead of
    // waiting for the start of a next frame to end this one.
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    std::uint8_t *out = nullptr;
    int outSize = 0;
    av_parser_parse2(parser.get(), context.get(), &out, &outSize, data.data(), int(size), AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    // The parse call's result is not looked at: a set that was refused shows as a picture size
    // that was never filled in.
    if (parser->width <= 0 || parser->height <= 0)
        return std::nullopt;
    return std::make_pair(parser->width, parser->height);
}

// Whether FFmpeg reads the unit as one NAL unit: no start code or zero run inside, nothing after an
// emulation-prevention byte but what it protects, no zero byte at its end (FFmpeg drops those).
bool wellFormed(const Bytes &nal)
{
    if (nal.back() == 0)
        return false;
    // 00 00 01 and 00 00 02 are turned down, as is 00 00 03 at the very end; 00 00 03 01 passes.
    for (std::size_t i = 0; i + 2 < nal.size(); ++i) {
        if (nal[i] == 0 && nal[i + 1] == 0 && (nal[i + 2] < 3 || (nal[i + 2] == 3 && i + 3 >= nal.size())))
            return false;
        // 00 00 03 04 is turned down, since 4 needs no protection. Reading nal[i + 3] stays in
        // range because the test above has already returned when the 3 is the last byte.
        if (nal[i] == 0 && nal[i + 1] == 0 && nal[i + 2] == 3 && nal[i + 3] > 3)
            return false;
    }
    return true;
}

// Profiles whose sets this FFmpeg reads otherwise than the format has them (with or without the
// chroma format and scaling fields): nothing of theirs can be compared.
bool readAlike(const Bytes &nal)
{
    return nal.size() > 1 && nal[1] != 134 && nal[1] != 135 && nal[1] != 139 && nal[1] != 144;
}

// Left out of the field-for-field comparison, because restating is meant to change them;
// changedFields() checks them one by one afterwards.
const std::set<std::string> kRestriction {"bitstream_restriction_flag",    "motion_vectors_over_pic_boundaries_flag",
                                          "max_bytes_per_pic_denom",       "max_bits_per_mb_denom",
                                          "log2_max_mv_length_horizontal", "log2_max_mv_length_vertical",
                                          "max_num_reorder_frames",        "max_dec_frame_buffering"};
// Flags that a set without VUI gains when the rewriter adds one to hold the restriction. They are
// overlooked only at 0: one that turns up as 1 still counts as a change.
const std::set<std::string> kVuiFlags {"aspect_ratio_info_present_flag",  "overscan_info_present_flag",
                                       "video_signal_type_present_flag",  "chroma_loc_info_present_flag",
                                       "timing_info_present_flag",        "nal_hrd_parameters_present_flag",
                                       "vcl_hrd_parameters_present_flag", "pic_struct_present_flag"};

// What differs between a set and its restatement, as FFmpeg reads them, but for the restriction.
std::string changedFields(const Fields &before, const Fields &after, int frames)
{
    // The "rbsp_" fields are the stop bit and the alignment after it; their number follows from
    // the set's length in bits, which the added restriction alters.
    const auto kept = [](const Fields &fields, bool dropVui) {
        Fields out;
        for (const auto &f : fields) {
            if (kRestriction.count(f.first) || f.first == "vui_parameters_present_flag"
                || f.first.rfind("rbsp_", 0) == 0 || (dropVui && kVuiFlags.count(f.first) && f.second == 0))
                continue;
            out.push_back(f);
        }
        return out;
    };
    const bool hadVui = field(before, "vui_parameters_present_flag") == 1;
    const Fields was = kept(before, false);
    const Fields is = kept(after, !hadVui);
    if (was != is) {
        std::string text = "the restated set reads otherwise:";
        // Only the first difference is told, as in " level_idc=30 now level_idc=31"; once one
        // field is added or lost, all those behind it are shifted. The side that ran out shows
        // "(none)".
        for (std::size_t i = 0; i < std::max(was.size(), is.size()); ++i) {
            if (i < was.size() && i < is.size() && was[i] == is[i])
                continue;
            text += i < was.size() ? " " + was[i].first + "=" + std::to_string(was[i].second) : " (none)";
            text += " now ";
            text += i < is.size() ? is[i].first + "=" + std::to_string(is[i].second) : "(none)";
            break;
        }
        return text;
    }
    if (field(after, "bitstream_restriction_flag") != 1 || field(after, "max_num_reorder_frames") != frames)
        return "the restated set states " + std::to_string(field(after, "max_num_reorder_frames"))
            + " frames of reordering, not " + std::to_string(frames);
    // The buffer must hold the reordered frames and the reference frames, and not shrink: with 2
    // frames asked for, 4 references and 3 stated before, anything under 4 fails. A set that
    // stated no buffer counts as 0.
    const std::int64_t buffered = field(after, "max_dec_frame_buffering");
    if (buffered < frames || buffered < field(after, "max_num_ref_frames")
        || buffered < field(before, "max_dec_frame_buffering", 0))
        return "the restated set's buffer of " + std::to_string(buffered) + " frames is too small";
    if (field(before, "bitstream_restriction_flag") == 1) {
        for (const std::string name :
             {"motion_vectors_over_pic_boundaries_flag", "max_bytes_per_pic_denom", "max_bits_per_mb_denom",
              "log2_max_mv_length_horizontal", "log2_max_mv_length_vertical"}) {
            if (field(before, name) != field(after, name))
                return "the restated set changed " + name;
        }
    }
    return {};
}

} // namespace

namespace SpsCheck {

std::string disagreement(const std::uint8_t *data, std::size_t size)
{
    // One byte for the frames and at least one of payload, so the unit built below has the two
    // bytes or more that the helpers index without checking.
    if (size < 2)
        return {};
    av_log_set_callback(keepTrace);
    // Gives 0 to 16, the most frames an H.264 decoder's buffer holds; a first byte of 35 asks for
    // 1.
    const int frames = data[0] % 17;
    Bytes nal {0x67};
    nal.insert(nal.end(), data + 1, data + size);

    const std::optional<int> stated = H264Reordering::stated(nal.data(), nal.size());
    const QByteArray restatedBytes = H264Reordering::restated(nal.data(), nal.size(), frames);
    const Bytes restated(restatedBytes.begin(), restatedBytes.end());
    // Only this direction is a contradiction: stated() may also be empty for a set that can be
    // restated but has no restriction to read.
    if (stated && restated.empty())
        return "stated() reads a set restated() refuses";
    // An empty optional is unequal to any number, so a restated set that stated() cannot read
    // fails here too.
    if (!restated.empty() && H264Reordering::stated(restated.data(), restated.size()) != frames)
        return "the restated set does not state its reordering to the rewriter itself";
    // The checks above hold for any bytes; those below make sense only where FFmpeg sees the same
    // single unit and the same syntax.
    if (!wellFormed(nal) || !readAlike(nal))
        return {};

    const std::optional<Fields> fieldsBefore = bitstreamFields(nal);
    const std::optional<std::pair<int, int>> sizeBefore = pictureSize(nal);
    if (!restated.empty()) {
        // Each reader judges the restated set only if it took the original, so a set FFmpeg never
        // liked is not held against the rewriter.
        if (sizeBefore) {
            const std::optional<std::pair<int, int>> sizeAfter = pictureSize(restated);
            if (!sizeAfter)
                return "FFmpeg's parser refuses the restated set";
            if (*sizeAfter != *sizeBefore)
                return "the restated set's pictures are " + std::to_string(sizeAfter->first) + "x"
                    + std::to_string(sizeAfter->second) + ", not " + std::to_string(sizeBefore->first) + "x"
                    + std::to_string(sizeBefore->second);
        }
        if (fieldsBefore) {
            const std::optional<Fields> fieldsAfter = bitstreamFields(restated);
            if (!fieldsAfter)
                return "FFmpeg's bitstream reader refuses the restated set";
            if (std::string changed = changedFields(*fieldsBefore, *fieldsAfter, frames); !changed.empty())
                return changed;
        }
    }
    // Both readers have to take the set before the rewriter is obliged to, as either one alone may
    // be more lenient.
    if (fieldsBefore && sizeBefore) {
        if (restated.empty())
            return "the rewriter refuses a set both FFmpeg readers take";
        const bool restricted = field(*fieldsBefore, "bitstream_restriction_flag") == 1;
        const std::optional<int> expected
            = restricted ? std::optional<int>(int(field(*fieldsBefore, "max_num_reorder_frames"))) : std::nullopt;
        if (stated != expected)
            return "the rewriter reads " + (stated ? std::to_string(*stated) : std::string("no"))
                + " frames of reordering, FFmpeg " + (expected ? std::to_string(*expected) : std::string("none"));
    }
    return {};
}

} // namespace SpsCheck
