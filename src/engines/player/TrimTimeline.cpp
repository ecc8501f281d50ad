#include "TrimTimeline.h"

#include <algorithm>
#include <cmath>

namespace {

// Section times are milliseconds turned into seconds: sums of them may differ in the last bits.
constexpr double kSameTime = 1e-6;

} // namespace

TrimTimeline::TrimTimeline(const QList<TrimSectionPtr> &sections, double sourceLength)
{
    const bool knownLength = std::isfinite(sourceLength) && sourceLength > 0;
    for (const TrimSectionPtr &section : sections) {
        if (!section)
            continue;
        double start = std::max(0.0, section->start());
        double end = section->end();
        if (knownLength) {
            start = std::min(start, sourceLength);
            end = std::min(end, sourceLength);
        }
        if (!(end > start))
            continue;
        m_virtualLength += end - start;
        if (!m_spans.isEmpty() && std::abs(m_spans.last().start + m_spans.last().length - start) < kSameTime) {
            m_spans.last().length = end - m_spans.last().start;
            continue;
        }
        m_spans.append(Span {start, end - start});
    }
    if (m_spans.isEmpty()) {
        const double whole = knownLength ? sourceLength : 0;
        m_spans.append(Span {0, whole});
        m_virtualLength = whole;
        return;
    }
    m_trimmed = !(m_spans.size() == 1 && m_spans.first().start < kSameTime && knownLength
                  && m_spans.first().length > sourceLength - kSameTime);
}

double TrimTimeline::realFromVirtual(double virtualTime) const
{
    const int span = spanAt(virtualTime);
    const Span &s = m_spans.at(span);
    const double into = std::isfinite(virtualTime) ? virtualTime - virtualStartOf(span) : 0;
    return s.start + std::clamp(into, 0.0, s.length);
}

int TrimTimeline::spanAt(double virtualTime) const
{
    if (!std::isfinite(virtualTime) || virtualTime <= 0)
        return 0;
    // The line's times are the timeline's milliseconds, and a sum of lengths may end a hair past the
    // millisecond where the next section starts: that millisecond still belongs to the next section.
    double before = 0;
    for (int i = 0; i < m_spans.size(); ++i) {
        before += m_spans.at(i).length;
        if (virtualTime < before - kSameTime)
            return i;
    }
    return int(m_spans.size()) - 1;
}

double TrimTimeline::virtualStartOf(int span) const
{
    double before = 0;
    for (int i = 0; i < span && i < m_spans.size(); ++i)
        before += m_spans.at(i).length;
    return before;
}

double TrimTimeline::virtualFromReal(double realTime) const
{
    if (!std::isfinite(realTime))
        return 0;
    double before = 0;
    // The first section in play order that keeps the time wins (sections may overlap).
    for (const Span &span : m_spans) {
        if (realTime >= span.start && realTime < span.start + span.length)
            return before + (realTime - span.start);
        before += span.length;
    }
    // Not kept: the nearest kept part after it.
    double best = m_virtualLength;
    double bestStart = -1;
    before = 0;
    for (const Span &span : m_spans) {
        if (span.start > realTime && (bestStart < 0 || span.start < bestStart)) {
            bestStart = span.start;
            best = before;
        }
        before += span.length;
    }
    return best;
}

QString TrimTimeline::edlUrl(const QString &path, double fileStart) const
{
    // Each entry names the file with its UTF-8 byte length, so commas, semicolons and percent signs in
    // the path need no escaping.
    const QString file = QLatin1Char('%') + QString::number(path.toUtf8().size()) + QLatin1Char('%') + path;
    QStringList entries;
    for (const Span &span : m_spans)
        entries.append(
            QStringLiteral("%1,start=%2,length=%3")
                .arg(file, QString::number(fileStart + span.start, 'f', 6), QString::number(span.length, 'f', 6)));
    return QStringLiteral("edl://") + entries.join(QLatin1Char(';'));
}
