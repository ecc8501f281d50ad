#pragma once

#include <QByteArray>

#include <optional>

// Reads what ffmpeg writes with "-progress pipe:1": blocks of "key=value" lines, each block ending
// with "progress=continue" or "progress=end". Bytes may arrive in any pieces; a block is reported
// once its closing line is complete.
class FFmpegProgressParser
{
public:
    struct Block
    {
        double outTime = -1; // seconds of output written, -1 when ffmpeg does not know yet
        double speed = 0; // times real time, 0 when unknown
        qint64 totalSize = -1; // bytes written
        bool ended = false; // "progress=end": the last block
    };

    // Feeds bytes; returns the last complete block among them, if any.
    std::optional<Block> feed(const QByteArray &bytes);

private:
    void takeLine(const QByteArray &line);

    QByteArray m_pending;
    Block m_current;
    std::optional<Block> m_done;
};
