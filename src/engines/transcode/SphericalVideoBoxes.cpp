/*
 * Marks an MP4 or QuickTime file as spherical or stereoscopic by putting an st3d and an sv3d box
 * into a video track's first sample entry. writeToFile walks the top-level boxes, loads only the
 * movie box into memory and has insertIntoMovie rebuild it. When media data lies behind the movie
 * box, the growth reported there goes on to shiftChunkOffsets, since chunk offsets count from the
 * start of the file. The result is written through a QSaveFile, so a failure before the commit
 * leaves the original file as it was.
 */
#include "SphericalVideoBoxes.h"

#include "IM_MediaItem.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The place of a box inside a buffer, not its content: it goes stale once bytes before or inside
// the box change length.
struct Box
{
    qint64 offset = 0; // of the header
    qint64 size = 0; // header included
    int header = 8; // 8, or 16 with a 64-bit size
    QByteArray type;
    qint64 end() const { return offset + size; }
    qint64 payload() const { return offset + header; }
};

// Bytes of a visual sample entry ("avc1", "hvc1"...) between its header and its child boxes.
constexpr qint64 kVisualSampleEntryFields = 78;
// A movie index larger than this is not a file this tool wrote.
constexpr qint64 kMaxMovieBytes = 512ll * 1024 * 1024;

// Big-endian, as all numbers in these boxes are. There is no bounds check, so the caller must know
// that four bytes lie at `at`.
quint32 readU32(const QByteArray &b, qint64 at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

quint64 readU64(const QByteArray &b, qint64 at)
{
    return qFromBigEndian<quint64>(b.constData() + at);
}

void writeU32(QByteArray &b, qint64 at, quint32 v)
{
    qToBigEndian<quint32>(v, b.data() + at);
}

void writeU64(QByteArray &b, qint64 at, quint64 v)
{
    qToBigEndian<quint64>(v, b.data() + at);
}

void appendU32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToBigEndian<quint32>(v, raw);
    b.append(raw, 4);
}

// The boxes laid end to end in [begin, end); stops at the first malformed one.
QList<Box> boxesIn(const QByteArray &b, qint64 begin, qint64 end)
{
    QList<Box> out;
    qint64 at = begin;
    while (at + 8 <= end) {
        Box box;
        box.offset = at;
        box.size = readU32(b, at);
        box.type = b.mid(at + 4, 4);
        // A size field of 1 means that the real size follows the type as 64 bits, which makes the
        // header 16 bytes long.
        if (box.size == 1) {
            if (at + 16 > end)
                break;
            box.size = qint64(readU64(b, at + 8));
            box.header = 16;
        } else if (box.size == 0) {
            // A size field of 0 means that the box runs to the end of its surroundings.
            box.size = end - at;
        }
        // Comparing with the room left, rather than adding the size to the offset, keeps a huge
        // 64-bit size from overflowing; one that turned negative fails the first test. A size
        // below the header's would also stall the walk.
        if (box.size < box.header || box.size > end - at)
            break;
        out << box;
        at = box.end();
    }
    return out;
}

// Gives the first child of that type and ignores later ones. `skip` passes over fields that stand
// between the parent's header and its children.
std::optional<Box> childOf(const QByteArray &b, const Box &parent, const char *type, qint64 skip = 0)
{
    for (const Box &child : boxesIn(b, parent.payload() + skip, parent.end())) {
        if (child.type == type)
            return child;
    }
    return std::nullopt;
}

QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray out;
    appendU32(out, quint32(8 + payload.size()));
    out.append(type, 4);
    out.append(payload);
    return out;
}

QByteArray fullBox(const char *type, const QByteArray &payload)
{
    return box(type, QByteArray(4, '\0') + payload); // version 0, flags 0
}

// Writes the size where the box's header form keeps it: after the type for a 16-byte header, else
// in the first four bytes. The caller makes sure that the size fits in 32 bits in the second case.
void setSize(QByteArray &b, const Box &bx, qint64 size)
{
    if (bx.header == 16)
        writeU64(b, bx.offset + 8, quint64(size));
    else
        writeU32(b, bx.offset, quint32(size));
}

} // namespace

SphericalVideoBoxes::Layout SphericalVideoBoxes::layoutOfMode(int mode)
{
    // Modes 2 and 4 are half spheres, 3 and 5 their full-sphere counterparts; a number not listed,
    // 1 included, gives a full mono sphere.
    switch (mode) {
    case 0:
        return {false, Mono};
    case 2:
        return {false, LeftRight};
    case 3:
        return {true, LeftRight};
    case 4:
        return {false, TopBottom};
    case 5:
        return {true, TopBottom};
    default:
        return {true, Mono};
    }
}

std::optional<SphericalVideoBoxes::Layout> SphericalVideoBoxes::layoutForConversion(const IM_MediaItem &item,
                                                                                    bool headsetFormat)
{
    const MediaInfo &info = item.mediaInfo();
    Layout layout;
    // Only 360 counts as a full sphere. A side-by-side item with no projection set therefore comes
    // out as a half sphere, LeftRight.
    layout.fullSphere = info.vrProjection == 360;
    layout.stereo = info.vrStereoLayout == 1 ? LeftRight : info.vrStereoLayout == 2 ? TopBottom : Mono;
    // Mono without a projection is a plain video; a half-sphere projection makes it 2D 180.
    if (!headsetFormat && !layout.fullSphere && layout.stereo == Mono && info.vrProjection != 180)
        return std::nullopt;
    return layout;
}

bool SphericalVideoBoxes::canCarryBoxes(const QString &path)
{
    // Goes by the file name alone, in either letter case; the content is not looked at.
    static const QStringList kSuffixes {QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov")};
    return kSuffixes.contains(QFileInfo(path).suffix().toLower());
}

QByteArray SphericalVideoBoxes::st3dBox(Stereo stereo)
{
    // The enum's numeric value is written to the file as it is, so renumbering Stereo would change
    // what players read. The box takes 13 bytes: 8 of header, 4 of version and flags, 1 of layout.
    return fullBox("st3d", QByteArray(1, char(stereo)));
}

QByteArray SphericalVideoBoxes::sv3dBox(bool fullSphere)
{
    const QByteArray header = fullBox("svhd", QByteArray("Vantiqa", 8)); // null-terminated source name
    const QByteArray pose = fullBox("prhd", QByteArray(12, '\0')); // yaw, pitch, roll: 0
    QByteArray bounds;
    // 0.32 fixed-point fractions cut from the top, bottom, left and right of a full sphere.
    const quint32 quarter = fullSphere ? 0 : 0x40000000u;
    // For a half sphere 0x40000000 is a quarter of the 32-bit range: a quarter cut from the left
    // and one from the right leave the middle 180 of 360 degrees, at full height.
    appendU32(bounds, 0);
    appendU32(bounds, 0);
    appendU32(bounds, quarter);
    appendU32(bounds, quarter);
    const QByteArray projection = box("proj", pose + fullBox("equi", bounds));
    return box("sv3d", header + projection);
}

// Returns a copy of the movie box with the layout's boxes in the first video track that has a
// sample entry, or an empty array when there is none or a size would no longer fit. Chunk offsets
// are left alone; `delta` tells the caller how far the data behind the box moves.
QByteArray SphericalVideoBoxes::insertIntoMovie(const QByteArray &moovIn, const Layout &layout, qint64 *delta)
{
    const QList<Box> top = boxesIn(moovIn, 0, moovIn.size());
    if (top.size() != 1 || top.first().type != "moov")
        return {};
    const Box moov = top.first();
    for (const Box &trak : boxesIn(moovIn, moov.payload(), moov.end())) {
        if (trak.type != "trak")
            continue;
        const auto mdia = childOf(moovIn, trak, "mdia");
        const auto hdlr = mdia ? childOf(moovIn, *mdia, "hdlr") : std::nullopt;
        // The handler type follows four bytes of version and flags and four more, so 12 bytes of
        // payload must be there before it is read.
        if (!hdlr || hdlr->size < hdlr->header + 12 || moovIn.mid(hdlr->payload() + 8, 4) != "vide")
            continue;
        const auto minf = childOf(moovIn, *mdia, "minf");
        const auto stbl = minf ? childOf(moovIn, *minf, "stbl") : std::nullopt;
        const auto stsd = stbl ? childOf(moovIn, *stbl, "stsd") : std::nullopt;
        if (!stsd)
            continue;
        // stsd: version and flags, entry count, then the sample entries.
        const QList<Box> entries = boxesIn(moovIn, stsd->payload() + 8, stsd->end());
        // The fixed fields must be present in full, because the search for child boxes starts
        // right after them.
        if (entries.isEmpty() || entries.first().size < entries.first().header + kVisualSampleEntryFields)
            continue;
        const Box entry = entries.first();
        const qint64 childrenAt = entry.payload() + kVisualSampleEntryFields;
        QByteArray rebuilt = moovIn.mid(entry.offset, childrenAt - entry.offset);
        for (const Box &child : boxesIn(moovIn, childrenAt, entry.end())) {
            // Boxes from an earlier marking are dropped, so that marking a file again replaces its
            // layout instead of adding a second one.
            if (child.type != "st3d" && child.type != "sv3d")
                rebuilt += moovIn.mid(child.offset, child.size);
        }
        rebuilt += st3dBox(layout.stereo) + sv3dBox(layout.fullSphere);
        // An entry without such boxes grows by 101 bytes, 13 for st3d and 88 for sv3d; one that
        // already held boxes of the same lengths grows by 0.
        const qint64 growth = rebuilt.size() - entry.size;
        if (entry.header == 16)
            writeU64(rebuilt, 8, quint64(rebuilt.size()));
        else
            writeU32(rebuilt, 0, quint32(rebuilt.size()));

        QByteArray out = moovIn.left(entry.offset) + rebuilt + moovIn.mid(entry.end());
        // Each box around the entry grows by the same amount. Their headers all lie before the
        // entry, so the offsets found in the input still hold in `out`.
        for (const Box &ancestor : {*stsd, *stbl, *minf, *mdia, trak, moov}) {
            // A box with an 8-byte header cannot state a larger size, and widening the header
            // would move everything after it.
            if (ancestor.header == 8 && ancestor.size + growth > std::numeric_limits<quint32>::max())
                return {};
            setSize(out, ancestor, ancestor.size + growth);
        }
        if (delta)
            *delta = growth;
        return out;
    }
    return {};
}

// Edits the tables of every track in place, since the data of sound and other tracks moves as
// well. On false some entries may already be changed, so the caller must discard the bytes.
bool SphericalVideoBoxes::shiftChunkOffsets(QByteArray &moovBytes, qint64 delta)
{
    const QList<Box> top = boxesIn(moovBytes, 0, moovBytes.size());
    if (top.size() != 1 || top.first().type != "moov")
        return false;
    for (const Box &trak : boxesIn(moovBytes, top.first().payload(), top.first().end())) {
        if (trak.type != "trak")
            continue;
        const auto mdia = childOf(moovBytes, trak, "mdia");
        const auto minf = mdia ? childOf(moovBytes, *mdia, "minf") : std::nullopt;
        const auto stbl = minf ? childOf(moovBytes, *minf, "stbl") : std::nullopt;
        if (!stbl)
            continue;
        for (const Box &table : boxesIn(moovBytes, stbl->payload(), stbl->end())) {
            const bool wide = table.type == "co64";
            if (!wide && table.type != "stco")
                continue;
            // The table holds version and flags, the entry count at byte 4 and the entries from
            // byte 8 on: 32 bits each in stco, 64 in co64.
            const qint64 count = readU32(moovBytes, table.payload() + 4);
            const int width = wide ? 8 : 4;
            // The count comes from the file, so it is checked against the box's size before any
            // entry is touched.
            if (table.payload() + 8 + count * width > table.end())
                return false;
            for (qint64 i = 0; i < count; ++i) {
                const qint64 at = table.payload() + 8 + i * width;
                if (wide) {
                    writeU64(moovBytes, at, quint64(qint64(readU64(moovBytes, at)) + delta));
                } else {
                    // Computed in 64 bits, so that an offset pushed past 4294967295 is noticed
                    // rather than wrapped; an stco entry cannot hold it.
                    const qint64 moved = qint64(readU32(moovBytes, at)) + delta;
                    if (moved < 0 || moved > std::numeric_limits<quint32>::max())
                        return false;
                    writeU32(moovBytes, at, quint32(moved));
                }
            }
        }
    }
    return true;
}

bool SphericalVideoBoxes::writeToFile(const QString &path, const Layout &layout, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(path));
    const qint64 fileSize = in.size();
    qint64 at = 0;
    qint64 moovAt = -1, moovSize = 0;
    bool mediaAfterMovie = false;
    while (at + 8 <= fileSize) {
        in.seek(at);
        // Sixteen bytes cover both header forms. The media data is stepped over by its size and
        // not read, however large it is.
        QByteArray head = in.read(16);
        if (head.size() < 8)
            break;
        qint64 size = readU32(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (size == 1) {
            if (head.size() < 16)
                break;
            size = qint64(readU64(head, 8));
        } else if (size == 0) {
            size = fileSize - at;
        }
        if (size < 8 || size > fileSize - at)
            return fail(QStringLiteral("malformed box at %1").arg(at));
        if (type == "moov") {
            moovAt = at;
            moovSize = size;
        } else if (type == "mdat" && moovAt >= 0) {
            // Media data ahead of the movie box keeps its place when that box grows, so only data
            // behind it calls for new offsets.
            mediaAfterMovie = true;
        }
        at += size;
    }
    if (moovAt < 0)
        return fail(QStringLiteral("no movie box"));
    if (moovSize > kMaxMovieBytes)
        return fail(QStringLiteral("movie box too large"));
    in.seek(moovAt);
    const QByteArray moov = in.read(moovSize);
    qint64 delta = 0;
    QByteArray edited = insertIntoMovie(moov, layout, &delta);
    if (edited.isEmpty())
        return fail(QStringLiteral("no video track"));
    // With no growth every chunk stays where it was and the tables are already right.
    if (mediaAfterMovie && delta != 0 && !shiftChunkOffsets(edited, delta))
        return fail(QStringLiteral("chunk offsets cannot move"));

    // Writes to a temporary file that takes the place of `path` only on commit, so the source can
    // be read while the new file is built.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    const auto copy = [&](qint64 from, qint64 to) {
        in.seek(from);
        // Copies at most 1 MiB at a time, so memory use does not grow with the media data. An
        // empty read before `to` counts as a failure, or the loop would never end.
        constexpr qint64 kChunk = 1 << 20;
        while (from < to) {
            const QByteArray bytes = in.read(std::min(kChunk, to - from));
            if (bytes.isEmpty() || out.write(bytes) != bytes.size())
                return false;
            from += bytes.size();
        }
        return true;
    };
    // The order is that of the file: what precedes the movie box, the edited box, then everything
    // from the old box's end on.
    if (!copy(0, moovAt) || out.write(edited) != edited.size() || !copy(moovAt + moovSize, fileSize)) {
        out.cancelWriting();
        return fail(QStringLiteral("cannot write %1").arg(path));
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}
