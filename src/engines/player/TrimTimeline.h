#pragma once

#include "TrimSection.h"

#include <QList>
#include <QString>

// An item's trim sections seen as one play line: the sections laid end to end in their order give
// the "virtual" time line; the source's own time is the "real" one. Sections are clamped to the
// source (0 .. length when the length is known) and empty ones are left out; without any section the
// whole source is the one section. A section that goes on where the one before it ended (as the two
// halves of a cut do) joins it in one span: the line plays on through the join.
class TrimTimeline
{
public:
    struct Span
    {
        double start = 0; // real time
        double length = 0;
    };

    TrimTimeline() = default;
    TrimTimeline(const QList<TrimSectionPtr> &sections, double sourceLength);

    // True when the sections keep less than (or other than) the whole source.
    bool isTrimmed() const { return m_trimmed; }
    const QList<Span> &spans() const { return m_spans; }
    double virtualLength() const { return m_virtualLength; }

    // The real time shown at a virtual time (clamped to the line). A time on the border of two
    // sections belongs to the later one.
    double realFromVirtual(double virtualTime) const;
    // The virtual time of a real time; a real time that no section keeps maps to the start of the
    // next kept part (the end of the line after the last one).
    double virtualFromReal(double realTime) const;

    // The span that plays at a virtual time (clamped to the line; on a border the later one), and
    // the virtual time at which a span starts.
    int spanAt(double virtualTime) const;
    double virtualStartOf(int span) const;

    // An mpv edit list that plays the spans of path in order. mpv reads an edit list's times on the
    // file's own clock, which starts at fileStart, where the real time line starts at 0.
    QString edlUrl(const QString &path, double fileStart = 0) const;

private:
    QList<Span> m_spans;
    double m_virtualLength = 0;
    bool m_trimmed = false;
};
