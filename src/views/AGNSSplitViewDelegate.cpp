/*
 * Keeps size limits and collapse rules per subview and answers the split view's layout questions
 * from them. Limits take two routes: applyLimits() puts them on the widgets, which binds
 * QSplitter's own dragging, while the resize and coordinate answers hand the unrounded values to
 * SplitViewResizing. The entries are counted when the view is set, so the subviews have to be in
 * the splitter before that. Divider i lies between subviews i and i + 1 throughout.
 */
#include "AGNSSplitViewDelegate.h"

#include "AGNSSplitView.h"
#include "SplitViewResizing.h"

#include <QWidget>

#include <cmath>

AGNSSplitViewDelegate::AGNSSplitViewDelegate(AGNSSplitView *splitView, QObject *parent)
    : QObject(parent)
{
    setSplitView(splitView);
}

AGNSSplitViewDelegate::~AGNSSplitViewDelegate()
{
    // The view may be gone already, which leaves the QPointer null, or may have been given another
    // delegate, which must stay in place.
    if (splitView_ && splitView_->layoutDelegate() == this)
        splitView_->setLayoutDelegate(nullptr);
}

void AGNSSplitViewDelegate::setSplitView(AGNSSplitView *splitView)
{
    if (splitView_ == splitView)
        return;
    // Indexes stored for the old view would point at unrelated subviews in the new one.
    infos_.clear();
    collapseForDivider_.clear();
    hideDividerOnCollapse_.clear();
    splitView_ = splitView;
    if (splitView)
        infos_.resize(std::size_t(splitView->count()));
}

// Carries one stored entry over to the widget, along the splitter's orientation only. The setters
// store first and call this afterwards, as it reads the entry back.
void AGNSSplitViewDelegate::applyLimits(int index)
{
    if (!splitView_ || index >= splitView_->count())
        return;
    QWidget *w = splitView_->widget(index);
    const auto &info = infos_.at(std::size_t(index));
    // Rounds inwards so that a whole-pixel size stays within the fractional limits: a minimum of
    // 100.2 becomes 101, a maximum of 300.7 becomes 300. A maximum of 0 means no limit.
    const int minimum = int(std::ceil(info.minSize));
    const int maximum = info.maxSize > 0 ? int(std::floor(info.maxSize)) : QWIDGETSIZE_MAX;
    if (splitView_->orientation() == Qt::Horizontal) {
        w->setMinimumWidth(minimum);
        w->setMaximumWidth(maximum);
    } else {
        w->setMinimumHeight(minimum);
        w->setMaximumHeight(maximum);
    }
    splitView_->setCollapsible(index, info.canCollapse);
}

void AGNSSplitViewDelegate::setMinSizeForSubviewAtIndex(double size, int index)
{
    // at() throws std::out_of_range for an index without an entry; a negative index turns into a
    // huge unsigned one and throws too.
    infos_.at(std::size_t(index)).minSize = size;
    applyLimits(index);
}

double AGNSSplitViewDelegate::minSizeForSubviewAtIndex(int index) const
{
    return infos_.at(std::size_t(index)).minSize;
}

void AGNSSplitViewDelegate::setMaxSizeForSubviewAtIndex(double size, int index)
{
    infos_.at(std::size_t(index)).maxSize = size;
    applyLimits(index);
}

double AGNSSplitViewDelegate::maxSizeForSubviewAtIndex(int index) const
{
    return infos_.at(std::size_t(index)).maxSize;
}

void AGNSSplitViewDelegate::setCanCollapseSubviewAtIndex(bool canCollapse, int index)
{
    infos_.at(std::size_t(index)).canCollapse = canCollapse;
    applyLimits(index);
}

bool AGNSSplitViewDelegate::canCollapseSubviewAtIndex(int index) const
{
    return infos_.at(std::size_t(index)).canCollapse;
}

void AGNSSplitViewDelegate::setHidesDividerAtIndexWhenAdjacentSubviewCollapses(int dividerIndex, bool hides)
{
    hideDividerOnCollapse_.insert(dividerIndex, hides);
}

bool AGNSSplitViewDelegate::hidesDividerWhenAdjacentSubviewCollapses(int dividerIndex) const
{
    return hideDividerOnCollapse_.value(dividerIndex, false);
}

void AGNSSplitViewDelegate::setCollapseSubviewAtIndexForDoubleClickOnDividerAtIndex(int subviewIndex, int dividerIndex)
{
    // Keyed by divider although the subview comes first in the arguments. A divider has one such
    // subview, so a later call replaces the earlier one.
    collapseForDivider_.insert(dividerIndex, subviewIndex);
}

int AGNSSplitViewDelegate::subviewIndexToCollapseForDoubleClickOnDividerAtIndex(int dividerIndex) const
{
    return collapseForDivider_.value(dividerIndex, -1);
}

void AGNSSplitViewDelegate::setPriorityIndexes(const std::vector<int> &indexes)
{
    // Checked in debug builds only, and against the current count, so call this once the view
    // holds its subviews.
    Q_ASSERT_X(splitView_ && int(indexes.size()) == splitView_->count(), "AGNSSplitViewDelegate",
               "Priority indexes must equal number of splitview subvies.");
    priorityIndexes_ = indexes;
}

namespace {

// Joins a subview's stored limits with its current extent for the layout arithmetic. Whether it
// counts as collapsed is the caller's decision, since canCollapse alone does not tell.
SplitViewResizing::Subview subviewOf(const AGNSSplitViewDelegateSubviewInfo &info, double extent, bool collapsed)
{
    SplitViewResizing::Subview s;
    s.extent = extent;
    s.minSize = info.minSize;
    s.maxSize = info.maxSize;
    s.collapsed = collapsed;
    return s;
}

} // namespace

double AGNSSplitViewDelegate::splitViewConstrainMinCoordinate(double proposed, int i) const
{
    // Three subviews have dividers 0 and 1; for another index the proposed position comes back
    // unconstrained.
    if (!splitView_ || i < 0 || i + 1 >= int(infos_.size()))
        return proposed;
    const QList<int> extents = splitView_->sizes();
    const double aOrigin
        = splitView_->orientation() == Qt::Horizontal ? splitView_->widget(i)->x() : splitView_->widget(i)->y();
    const double bOrigin
        = splitView_->orientation() == Qt::Horizontal ? splitView_->widget(i + 1)->x() : splitView_->widget(i + 1)->y();
    return SplitViewResizing::minCoordinate(subviewOf(infos_[std::size_t(i)], extents.at(i), false), aOrigin,
                                            subviewOf(infos_[std::size_t(i + 1)], extents.at(i + 1), false), bOrigin,
                                            proposed);
}

// The counterpart of splitViewConstrainMinCoordinate(), with the same inputs and the same
// fallback, for the upper bound of the divider's position.
double AGNSSplitViewDelegate::splitViewConstrainMaxCoordinate(double proposed, int i) const
{
    if (!splitView_ || i < 0 || i + 1 >= int(infos_.size()))
        return proposed;
    const QList<int> extents = splitView_->sizes();
    const double aOrigin
        = splitView_->orientation() == Qt::Horizontal ? splitView_->widget(i)->x() : splitView_->widget(i)->y();
    const double bOrigin
        = splitView_->orientation() == Qt::Horizontal ? splitView_->widget(i + 1)->x() : splitView_->widget(i + 1)->y();
    return SplitViewResizing::maxCoordinate(subviewOf(infos_[std::size_t(i)], extents.at(i), false), aOrigin,
                                            subviewOf(infos_[std::size_t(i + 1)], extents.at(i + 1), false), bOrigin,
                                            proposed);
}

QList<int> AGNSSplitViewDelegate::splitViewResizeSubviews(const QList<int> &extents, int newLength) const
{
    std::vector<SplitViewResizing::Subview> subs;
    for (int i = 0; i < extents.size(); ++i) {
        // A subview added after setSplitView() has no entry and is laid out without limits.
        const AGNSSplitViewDelegateSubviewInfo info
            = std::size_t(i) < infos_.size() ? infos_[std::size_t(i)] : AGNSSplitViewDelegateSubviewInfo();
        // Zero extent alone does not mean collapsed: a subview that may not collapse is passed as
        // an ordinary one of size 0.
        subs.push_back(subviewOf(info, extents.at(i), extents.at(i) == 0 && info.canCollapse));
    }
    // newLength covers the handles as well, so the layout needs their thickness.
    const double thickness = splitView_ ? splitView_->handleWidth() : 0;
    const std::vector<double> sized
        = SplitViewResizing::resize(resizingStyle_, subs, newLength, thickness, priorityIndexes_);
    QList<int> out;
    // Each extent is rounded by itself, so the sum can be off by a pixel or so: 100.5 and 200.5
    // give 101 and 201, one more than 301. QSplitter::setSizes() spreads such a difference over
    // the widgets.
    for (double v : sized)
        out << int(std::lround(v));
    return out;
}

bool AGNSSplitViewDelegate::splitViewCanCollapseSubview(QWidget *subview) const
{
    if (!splitView_)
        return false;
    const int index = splitView_->indexOf(subview);
    // indexOf() gives -1 for a widget that is not in the splitter, which then cannot collapse.
    return index >= 0 && std::size_t(index) < infos_.size() && infos_[std::size_t(index)].canCollapse;
}

bool AGNSSplitViewDelegate::splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(QWidget *subview,
                                                                                         int dividerIndex) const
{
    const int registered = subviewIndexToCollapseForDoubleClickOnDividerAtIndex(dividerIndex);
    // With nothing registered both neighbours qualify, and the split view takes the first that can
    // collapse. If subview 1 is registered for divider 0, subview 0 is refused and subview 1
    // accepted.
    return registered < 0 || (splitView_ && splitView_->indexOf(subview) == registered);
}

bool AGNSSplitViewDelegate::splitViewShouldHideDividerAtIndex(int dividerIndex) const
{
    return hidesDividerWhenAdjacentSubviewCollapses(dividerIndex);
}

QRect AGNSSplitViewDelegate::splitViewEffectiveRectForDrawnRect(const QRect &proposed, const QRect &drawn,
                                                                int dividerIndex) const
{
    return effectiveRectHandler_ ? effectiveRectHandler_(splitView_, proposed, drawn, dividerIndex) : proposed;
}

QRect AGNSSplitViewDelegate::splitViewAdditionalEffectiveRectOfDividerAtIndex(int dividerIndex) const
{
    // An empty rect means that there is no additional area.
    return additionalEffectiveRectHandler_ ? additionalEffectiveRectHandler_(dividerIndex) : QRect();
}
