#pragma once

#include <memory>

// One kept segment of a media item, in seconds of the item's own time line. The item keeps its
// sections as shared objects so that a timeline clip and the item's list hold the very same section:
// an edit of the clip is at once an edit of the item.
//
// Invariants: start >= 0, length >= 0, end == start + length. Setters clamp negative and non-finite
// values to 0 rather than storing an impossible section.
class TrimSection
{
public:
    TrimSection() = default;
    TrimSection(double start, double length); // initWithStart:length:

    static std::shared_ptr<TrimSection> create(double start, double length);
    // A new section with the same values (the items' copies never share sections).
    std::shared_ptr<TrimSection> copy() const;

    double start() const { return m_start; }
    double length() const { return m_length; }
    double end() const { return m_start + m_length; }

    // Moves the section, keeping its length.
    void setStart(double start);
    void setLength(double length);
    // Moves the end, keeping the start; an end before the start gives length 0.
    void setEnd(double end);

    bool operator==(const TrimSection &other) const = default;

private:
    double m_start = 0;
    double m_length = 0;
};

using TrimSectionPtr = std::shared_ptr<TrimSection>;
