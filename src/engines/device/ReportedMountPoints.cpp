/*
 * Passes the latest mount point list between threads by copy under a lock; an empty list is still
 * a report, unlike the nothing withdraw() leaves.
 */
#include "ReportedMountPoints.h"

std::shared_ptr<ReportedMountPoints> ReportedMountPoints::shared()
{
    static const auto points = std::make_shared<ReportedMountPoints>();
    return points;
}

void ReportedMountPoints::report(const QStringList &points)
{
    std::lock_guard lock(m_mutex);
    m_points = points;
}

void ReportedMountPoints::withdraw()
{
    std::lock_guard lock(m_mutex);
    m_points.reset();
}

std::optional<QStringList> ReportedMountPoints::points() const
{
    std::lock_guard lock(m_mutex);
    return m_points;
}
