#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class IM_MediaItem;

// Spherical video metadata in an MP4/MOV file: the "st3d" (stereo layout) and "sv3d" (projection)
// boxes inside the video track's sample entry, which players and ffprobe read as the stream's stereo
// 3D and spherical mapping side data. The ffmpeg program cannot attach that side data to a stream it
// encodes, so the conversion task writes the boxes into its finished file itself.
//
// The projection is always equirectangular: a full sphere for 360-degree video, the front half
// (bounds cutting a quarter off the left and the right) for 180-degree video.
class SphericalVideoBoxes
{
public:
    enum Stereo { Mono = 0, TopBottom = 1, LeftRight = 2 };

    struct Layout
    {
        bool fullSphere = true; // 360 degrees; false: 180
        Stereo stereo = Mono;
    };

    // The layout of a VR mode: 0 2D 180, 1 2D 360, 2 3D 180 left-right, 3 3D 360 left-right,
    // 4 3D 180 top-bottom, 5 3D 360 top-bottom. A value outside 0 to 5 is taken as 1.
    static Layout layoutOfMode(int mode);
    // The layout a conversion of the item gets from the item's VR mode (its projection and stereo
    // layout): a headset format always has one (a flat mode is then 2D 180); any other format only for
    // a 360-degree, a stereo or a 2D 180-degree item (projection 180). Empty: the output is an ordinary
    // flat video.
    static std::optional<Layout> layoutForConversion(const IM_MediaItem &item, bool headsetFormat);
    // Whether a file of that name is an MP4/MOV, which the boxes go into.
    static bool canCarryBoxes(const QString &path);

    static QByteArray st3dBox(Stereo stereo);
    static QByteArray sv3dBox(bool fullSphere);

    // Puts both boxes into the first video sample entry of the file (replacing any there), moves the
    // chunk offsets when the index precedes the media data, and replaces the file atomically. Returns
    // false with a reason when the file is not an MP4/MOV with a video track or cannot be rewritten;
    // the file is then unchanged. Blocks on the file: call it off the main thread.
    static bool writeToFile(const QString &path, const Layout &layout, QString *error = nullptr);

    // The same on an in-memory "moov" box (header included): the edited box, or empty when it holds
    // no video sample entry. delta receives the growth in bytes.
    static QByteArray insertIntoMovie(const QByteArray &moov, const Layout &layout, qint64 *delta);
    // Adds delta to every chunk offset ("stco", "co64") of a "moov" box, in place.
    static bool shiftChunkOffsets(QByteArray &moov, qint64 delta);
};
