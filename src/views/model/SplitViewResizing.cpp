/*
 * Shares a change of the split view's length among its subviews and limits where a divider may go.
 * resize turns the new length into a signed change and hands it to one of three strategies, which
 * work on copies of the extents and return one size per subview in the same order. Proportional
 * and uniform sharing first ask resizableFlags who can take part, then repeat passes until little
 * enough of the change is left. Nothing is kept between calls.
 */
#include "SplitViewResizing.h"

#include <cmath>
#include <limits>

namespace SplitViewResizing {

std::vector<bool> resizableFlags(const std::vector<Subview> &subs, double delta)
{
    std::vector<bool> flags;
    flags.reserve(subs.size());
    for (const Subview &s : subs) {
        bool fixed = s.collapsed;
        // A limit blocks only the direction that would cross it, so a subview at its minimum can
        // still grow.
        if (delta < 0 && s.minSize > 0 && std::abs(s.extent - s.minSize) < 0.5)
            fixed = true;
        if (delta > 0 && s.maxSize > 0 && std::abs(s.extent - s.maxSize) < 0.5)
            fixed = true;
        flags.push_back(!fixed);
    }
    return flags;
}

namespace {

double roundHalfAwayFromZero(double v)
{
    // std::round sends halves away from zero, so growing and shrinking mirror each other: 2.5
    // gives 3 and -2.5 gives -3.
    return std::round(v);
}

// Each pass gives every open subview its ratio of the change in whole points, and the next pass
// shares out what is left or overshot. Extents 100 (maximum 105), 100 and 200 with a change of 40:
// the first stops at 105, the others reach 113 and 227. That is 5 too many, so a second pass takes
// back 2 and 3, ending at 105, 111 and 224, which add up to 440.
std::vector<double> proportional(const std::vector<Subview> &subs, double delta)
{
    const std::vector<bool> flags = resizableFlags(subs, delta);
    std::vector<double> sizes;
    double total = 0;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        sizes.push_back(subs[i].extent);
        if (flags[i])
            total += subs[i].extent;
    }
    std::vector<double> ratio(subs.size(), 0.0);
    for (std::size_t i = 0; i < subs.size(); ++i)
        ratio[i] = flags[i] && total > 0 ? subs[i].extent / total : 0.0;

    while (std::abs(delta) > 0.5) {
        double remaining = delta;
        bool any = false;
        for (std::size_t i = 0; i < subs.size(); ++i) {
            const double r = ratio[i];
            if (r <= 0)
                continue;
            any = true;
            const double prev = sizes[i];
            double next = roundHalfAwayFromZero(delta * r) + prev;
            bool hit = false;
            if (subs[i].minSize > 0) {
                hit = next <= subs[i].minSize && delta < 0;
                next = std::max(next, subs[i].minSize);
            }
            if (subs[i].maxSize > 0) {
                if (delta > 0 && next >= subs[i].maxSize)
                    hit = true;
                next = std::min(next, subs[i].maxSize);
            }
            sizes[i] = next;
            if (hit) {
                // Take the subview out of the distribution and share its part among the others.
                ratio[i] = 0;
                // A ratio of 1 means no other subview has a share to enlarge, and the division
                // would be by zero.
                if (r < 1) {
                    // The stopped subview's ratio is already 0 and stays so; the others grow by 1
                    // / (1 - r), which brings their sum back to 1.
                    for (std::size_t j = 0; j < subs.size(); ++j)
                        ratio[j] += ratio[j] * r / (1 - r);
                }
            }
            remaining -= next - prev;
            if (std::abs(remaining) <= 0.5)
                break;
        }
        // An exact comparison is enough, because a pass that moves nothing subtracts only zeros.
        if (!any || remaining == delta)
            break;
        delta = remaining;
    }
    return sizes;
}

std::vector<double> uniform(const std::vector<Subview> &subs, double delta)
{
    std::vector<bool> flags = resizableFlags(subs, delta);
    std::vector<double> sizes;
    int count = 0;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        sizes.push_back(subs[i].extent);
        count += flags[i] ? 1 : 0;
    }
    while (std::abs(delta) > 0.5 && count > 0) {
        const double before = delta;
        // Rounding away from zero makes the share at least one whole point, so a pass may
        // overshoot and the next one corrects it. A change of 10 over three free subviews adds 4
        // each, then takes 1 back from the first two: 3, 3 and 4.
        const double share = delta < 0 ? std::floor(delta / count) : std::ceil(delta / count);
        for (std::size_t i = 0; i < subs.size(); ++i) {
            if (!flags[i])
                continue;
            const double prev = sizes[i];
            double next = prev + share;
            if (subs[i].minSize > 0 && subs[i].minSize > next) {
                next = subs[i].minSize;
                flags[i] = false;
                // The share was fixed before this pass, so the lower count takes effect from the
                // next one.
                --count;
            } else if (subs[i].maxSize > 0 && next > subs[i].maxSize) {
                next = subs[i].maxSize;
                flags[i] = false;
                --count;
            }
            sizes[i] = next;
            delta -= next - prev;
            if (std::abs(delta) <= 0.5)
                break;
        }
        if (delta == before)
            break;
    }
    return sizes;
}

// The first subview in the order takes as much as its limits allow, and only the rest reaches the
// next. Two extents of 100, order 1 then 0, a change of -120 and a minimum of 50 on subview 1 give
// 30 and 50. Subviews absent from the order keep their extent.
std::vector<double> priority(const std::vector<Subview> &subs, double delta, const std::vector<int> &order)
{
    std::vector<double> sizes;
    for (const Subview &s : subs)
        sizes.push_back(s.extent);
    double remaining = delta;
    while (std::abs(remaining) > 0.1) {
        const double before = remaining;
        for (int index : order) {
            if (index < 0 || std::size_t(index) >= subs.size() || subs[index].collapsed)
                continue;
            const Subview &s = subs[index];
            const double limit = s.maxSize > 0 ? s.maxSize : std::numeric_limits<double>::max();
            // The minimum is applied last, so it wins over a smaller maximum; with no minimum set
            // it still keeps the size from going below 0.
            const double next = std::max(std::min(sizes[index] + remaining, limit), s.minSize);
            remaining -= next - sizes[index];
            sizes[index] = next;
            if (std::abs(remaining) <= 0.1)
                return sizes;
        }
        if (remaining == before)
            break;
    }
    return sizes;
}

} // namespace

std::vector<double> resize(int style, const std::vector<Subview> &subs, double newLength, double dividerThickness,
                           const std::vector<int> &priorityIndexes)
{
    if (subs.empty())
        return {};
    double occupied = 0;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        // A collapsed subview adds neither its extent nor the divider after it.
        if (subs[i].collapsed)
            continue;
        occupied += subs[i].extent;
        if (i + 1 < subs.size())
            occupied += dividerThickness;
    }
    const double delta = newLength - occupied;
    switch (style) {
    case Proportional:
        return proportional(subs, delta);
    case Uniform:
        return uniform(subs, delta);
    case Priority:
        return priority(subs, delta, priorityIndexes);
    default: {
        std::vector<double> sizes;
        for (const Subview &s : subs)
            sizes.push_back(s.extent);
        return sizes;
    }
    }
}

double minCoordinate(const Subview &a, double aOrigin, const Subview &b, double bOrigin, double proposed)
{
    if (!a.constrainsSize() && !b.constrainsSize())
        return proposed;
    const double low = aOrigin + (a.constrainsSize() ? a.minSize : 0);
    // B's far end stays put, so its maximum sets how far left the divider may go: origin 110,
    // extent 190 and maximum 150 give 150.
    const double other = b.maxSize > 0 ? bOrigin + b.extent - b.maxSize : 0;
    return std::max(other, low);
}

double maxCoordinate(const Subview &a, double aOrigin, const Subview &b, double bOrigin, double proposed)
{
    const double far = std::max(aOrigin + a.extent, bOrigin + b.extent);
    const double high = a.maxSize > 0 ? aOrigin + a.maxSize : proposed;
    // B must keep its minimum before the far end: with that end at 300, a minimum of 120 and a
    // maximum of 200 on A from 0, the limit is 180.
    return std::min(high, far - b.minSize);
}

QRectF dividerLineRect(const QRectF &r, int edge)
{
    switch (edge) {
    case 0:
        return QRectF(r.x(), r.y(), 1, r.height());
    case 1:
        return QRectF(r.x(), r.y(), r.width(), 1);
    case 2:
        // Stepping back by 1 keeps the line inside the rectangle, at x 59 for one 10 wide from x
        // 50.
        return QRectF(r.x() + r.width() - 1, r.y(), 1, r.height());
    case 3:
        return QRectF(r.x(), r.y() + r.height() - 1, r.width(), 1);
    default:
        return r;
    }
}

} // namespace SplitViewResizing
