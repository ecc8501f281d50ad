#include "TrimTimeline.h"

#include <algorithm>
#include <cmath>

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
        m_spans.append(Span {start, end - start});
        m_virtualLength += end - start;
    }
    if (m_spans.isEmpty()) {
        const double whole = knownLength ? sourceLength : 0;
        m_spans.append(Span {0, whole});
        m_virtualLength = whole;
        return;
    }
    m_trimmed
        = !(m_spans.size() == 1 && m_spans.first().start == 0 && knownLength && m_spans.first().length >= sourceLength);
}

double TrimTimeline::realFromVirtual(double virtualTime) const
{
    if (!std::isfinite(virtualTime) || virtualTime <= 0)
        return m_spans.first().start;
    double before = 0;
    for (const Span &span : m_spans) {
        if (virtualTime < before + span.length)
            return span.start + (virtualTime - before);
        before += span.length;
    }
    const Span &last = m_spans.last();
    return last.start + last.length;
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

QString TrimTimeline::edlUrl(const QString &path) const
{
    // Each entry names the file with its UTF-8 byte length, so commas, semicolons and percent signs in
    // the path need no escaping.
    const QString file = QLatin1Char('%') + QString::number(path.toUtf8().size()) + QLatin1Char('%') + path;
    QStringList entries;
    for (const Span &span : m_spans)
        entries.append(QStringLiteral("%1,start=%2,length=%3")
                           .arg(file, QString::number(span.start, 'f', 6), QString::number(span.length, 'f', 6)));
    return QStringLiteral("edl://") + entries.join(QLatin1Char(';'));
}
