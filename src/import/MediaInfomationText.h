#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class IM_MediaItem;
struct ZQStreamInfo;

// What the media-information window shows and copies, without a widget: the general block of an item
// (name, format, duration, bit rate, size and the stream counts) and one block per stream, each as
// lines of a label and a value. Labels are the shown (localised) texts; the copied text is built from
// exactly what is shown.
namespace MediaInfomationText {

enum class StreamKind { Video, Audio, Subtitle };

struct Line
{
    QString label;
    QString value;
    friend bool operator==(const Line &, const Line &) = default;
};

// The eight lines of the general block. An item without program information reads as one without
// streams, with the item's own length; a missing or unreadable source has the size of zero bytes.
QList<Line> baseLines(const IM_MediaItem &item);
// The lines of one stream's panel, in the order they are shown.
QList<Line> streamLines(StreamKind kind, const ZQStreamInfo &stream);
// "Video Stream#1" for the first video stream (index counts from 0).
QString panelTitle(StreamKind kind, int index);
// Height of a stream's panel in points.
int panelHeight(StreamKind kind);

// "label value" per line, each ended by a new line; a panel's text starts with its title line.
QString blockText(const QList<Line> &lines);
QString panelText(const QString &title, const QList<Line> &lines);

// The codec name of a video stream's code: the code as text, else its bytes as characters from the
// lowest (a zero lowest byte skipped, ending at the next zero byte); empty when neither gives one.
QString videoEncoderText(std::uint32_t fourCC);

} // namespace MediaInfomationText
