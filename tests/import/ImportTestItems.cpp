/*
 * Builds a media item from hand-filled stream records, so a subtitle test needs no real file and
 * no probing: the streams go into one program, the program into a file record, and both into
 * IM_MediaItem::create.
 */
#include "ImportTestItems.h"

#include "FourCC.h"
#include "ZQMediaFileInfo.h"

namespace ImportTestItems {

IM_MediaItemPtr itemWithSubtitles(const QString &path, const QStringList &descriptions, bool video)
{
    auto info = std::make_shared<ZQMediaFileInfo>();
    info->mediaFileName = path;
    info->duration = 1;
    ZQProgramInfo program;
    program.mediaLength = 1;
    if (video) {
        ZQStreamInfo v;
        v.kind = ZQStreamInfo::Kind::Video;
        v.ID = 1;
        v.index = 0;
        v.fourCC = StringToFourCC(QStringLiteral("H264"));
        v.videoSrcInfo.width = v.videoSrcInfo.codedWidth = 320;
        v.videoSrcInfo.height = v.videoSrcInfo.codedHeight = 240;
        v.videoSrcInfo.frameRate = 25;
        program.videoStreamInfos << v;
    }
    // Subtitle IDs start at 10 and indexes at 1, clear of the video stream's ID 1 and index 0. The
    // second description, for example, gets ID 11 and index 2, with or without video.
    for (int i = 0; i < descriptions.size(); ++i) {
        ZQStreamInfo s;
        s.kind = ZQStreamInfo::Kind::Subtitle;
        s.ID = 10 + i;
        s.index = 1 + i;
        s.fourCC = StringToFourCC(QStringLiteral("SRT"));
        s.streamDescription = descriptions.at(i);
        program.subPicStreamInfos << s;
    }
    info->programInfos << program;
    return IM_MediaItem::create(program, info);
}

} // namespace ImportTestItems
