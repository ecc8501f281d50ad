#include "TrimSection.h"

#include <cmath>

namespace {
double sane(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}
} // namespace

TrimSection::TrimSection(double start, double length)
    : m_start(sane(start))
    , m_length(sane(length))
{
}

std::shared_ptr<TrimSection> TrimSection::create(double start, double length)
{
    return std::make_shared<TrimSection>(start, length);
}

std::shared_ptr<TrimSection> TrimSection::copy() const
{
    return std::make_shared<TrimSection>(*this);
}

void TrimSection::setStart(double start)
{
    m_start = sane(start);
}

void TrimSection::setLength(double length)
{
    m_length = sane(length);
}

void TrimSection::setEnd(double end)
{
    m_length = sane(sane(end) - m_start);
}
