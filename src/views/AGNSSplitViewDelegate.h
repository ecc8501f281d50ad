#pragma once

#include "AGNSSplitViewDelegateSubviewInfo.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class AGNSSplitView;

// Per-subview minimum and maximum sizes, collapse rules and divider hiding for a split view, and the
// layout of its subviews on resize: proportional (0), uniform (1) or by priority (2). The owner makes
// it the split view's layout delegate. Settings by index expect a valid subview index.
class AGNSSplitViewDelegate : public QObject
{
    Q_OBJECT
public:
    using EffectiveRectHandler = std::function<QRect(AGNSSplitView *, const QRect &proposed, const QRect &drawn, int)>;
    using AdditionalEffectiveRectHandler = std::function<QRect(int)>;

    explicit AGNSSplitViewDelegate(AGNSSplitView *splitView, QObject *parent = nullptr);
    ~AGNSSplitViewDelegate() override;

    AGNSSplitView *splitView() const { return splitView_; }
    // A new view resets every setting and takes one fresh entry per subview.
    void setSplitView(AGNSSplitView *splitView);

    void setMinSizeForSubviewAtIndex(double size, int index);
    double minSizeForSubviewAtIndex(int index) const;
    void setMaxSizeForSubviewAtIndex(double size, int index);
    double maxSizeForSubviewAtIndex(int index) const;
    void setCanCollapseSubviewAtIndex(bool canCollapse, int index);
    bool canCollapseSubviewAtIndex(int index) const;
    void setHidesDividerAtIndexWhenAdjacentSubviewCollapses(int dividerIndex, bool hides);
    bool hidesDividerWhenAdjacentSubviewCollapses(int dividerIndex) const;
    void setCollapseSubviewAtIndexForDoubleClickOnDividerAtIndex(int subviewIndex, int dividerIndex);
    // -1 when none was set.
    int subviewIndexToCollapseForDoubleClickOnDividerAtIndex(int dividerIndex) const;
    // One index per subview, in the order the priority style hands out a change.
    void setPriorityIndexes(const std::vector<int> &indexes);
    std::vector<int> priorityIndexes() const { return priorityIndexes_; }
    int resizingStyle() const { return resizingStyle_; }
    void setResizingStyle(int style) { resizingStyle_ = style; }
    void setEffectiveRectHandler(EffectiveRectHandler handler) { effectiveRectHandler_ = std::move(handler); }
    void setAdditionalEffectiveRectHandler(AdditionalEffectiveRectHandler handler)
    {
        additionalEffectiveRectHandler_ = std::move(handler);
    }

    // The split view's questions.
    double splitViewConstrainMinCoordinate(double proposed, int dividerIndex) const;
    double splitViewConstrainMaxCoordinate(double proposed, int dividerIndex) const;
    // The new extents after the split view took a new length (from the extents before).
    QList<int> splitViewResizeSubviews(const QList<int> &extents, int newLength) const;
    bool splitViewCanCollapseSubview(QWidget *subview) const;
    bool splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(QWidget *subview, int dividerIndex) const;
    bool splitViewShouldHideDividerAtIndex(int dividerIndex) const;
    QRect splitViewEffectiveRectForDrawnRect(const QRect &proposed, const QRect &drawn, int dividerIndex) const;
    QRect splitViewAdditionalEffectiveRectOfDividerAtIndex(int dividerIndex) const;

private:
    void applyLimits(int index);

    QPointer<AGNSSplitView> splitView_;
    std::vector<AGNSSplitViewDelegateSubviewInfo> infos_;
    std::vector<int> priorityIndexes_;
    QHash<int, int> collapseForDivider_;
    QHash<int, bool> hideDividerOnCollapse_;
    int resizingStyle_ = 0;
    EffectiveRectHandler effectiveRectHandler_;
    AdditionalEffectiveRectHandler additionalEffectiveRectHandler_;
};
