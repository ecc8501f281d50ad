/*
 * Cuts the incoming bytes into lines and gathers their values in m_current; a "progress" line
 * copies that block to m_done and starts a fresh one. A cut-off line and a half-filled block stay
 * in the object between calls, so the pieces of one stream must arrive in order.
 */
#include "FFmpegProgressParser.h"

std::optional<FFmpegProgressParser::Block> FFmpegProgressParser::feed(const QByteArray &bytes)
{
    m_pending += bytes;
    m_done.reset();
    qsizetype newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        takeLine(m_pending.left(newline).trimmed());
        m_pending.remove(0, newline + 1);
    }
    // A line without its end for too long is not progress output; do not let it grow.
    if (m_pending.size() > 4096)
        m_pending.clear();
    return m_done;
}

void FFmpegProgressParser::takeLine(const QByteArray &line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0)
        return;
    const QByteArray key = line.left(eq).trimmed();
    const QByteArray value = line.mid(eq + 1).trimmed();
    bool ok = false;
    if (key == "out_time_us" || key == "out_time_ms") {
        // Both carry microseconds (the second one's name is historical).
        const qint64 us = value.toLongLong(&ok);
        // "N/A" fails to parse and leaves outTime at -1; 2500000 gives 2.5 seconds.
        if (ok && us >= 0)
            m_current.outTime = us / 1e6;
    } else if (key == "speed") {
        QByteArray number = value;
        if (number.endsWith('x'))
            number.chop(1);
        const double speed = number.toDouble(&ok);
        m_current.speed = ok ? speed : 0;
    } else if (key == "total_size") {
        const qint64 size = value.toLongLong(&ok);
        if (ok)
            m_current.totalSize = size;
    } else if (key == "progress") {
        m_current.ended = value == "end";
        // Copied out before the reset, so a value missing from the next block reads as unknown,
        // not as this one's.
        m_done = m_current;
        m_current = Block {};
    }
}
