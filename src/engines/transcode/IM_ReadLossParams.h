#pragma once

#include <QString>
#include <QStringList>

struct tagEncodeParamEx;
class IM_MediaItem;

// Whether an item's streams can go into the output unchanged (a stream copy) instead of being
// encoded again.
//
// The video stream can be copied when the output has video, the source stream's codec is the
// record's video codec (or, with FourCC matching, one of the format's video encoders), the output
// container can hold it, no H.264 profile is forced, and the record asks for the source's stored
// size and frame rate and for no lower bit rate than the source's (an automatic field always
// agrees). The audio stream likewise, by codec, container, sample rate, channels and bit rate; PCM
// is always encoded again, since its sample layout is not known from the code alone.
//
// On a positive answer the record takes the source's values for that half (codec, size, frame
// rate, bit rate; or codec, sample rate, channels, bit rate).
class IM_ReadLossParams
{
public:
    static constexpr int VideoCopy = 0x1;
    static constexpr int AudioCopy = 0x100;

    static IM_ReadLossParams &defaultReadLossParams();

    // Low byte non-zero: the video may be copied; second byte non-zero: the audio may. `hardware` is
    // the lower-case device id of the output format (empty for plain formats).
    int checkLossLessOutPutParams(tagEncodeParamEx *param, const QStringList &audioEncList,
                                  const QStringList &videoEncList, const QString &hardware, const IM_MediaItem &source,
                                  bool useAutoMatchFourCC) const;
};
