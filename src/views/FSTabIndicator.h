#pragma once

#include "FSColorView.h"

#include <QPointer>

#include <optional>

// A band under a strip of equal tabs with a coloured bar that slides under the selected one. The band
// itself is filled with its own colour.
class FSTabIndicator : public FSColorView
{
    Q_OBJECT
public:
    FSTabIndicator(int optionsAmount, int selectedOptionIndex, QWidget *parent = nullptr);

    int optionsAmount() const { return optionsAmount_; }
    // The selected slot; none when there are no options.
    std::optional<int> optionIndex() const { return optionIndex_; }
    QColor indicatorColor() const { return indicatorColor_; }
    void setIndicatorColor(const QColor &color);
    // The bar, created on first request (none while there are no options).
    FSColorView *indicatorView();

    // Moves the bar under a slot (an index past the last is the last), sliding in 0.2 s when animated.
    void moveToIndex(int index, bool animated);
    // Moves the bar to a rectangle; nothing for an empty one.
    void moveToPoint(const QRect &rect, bool animated);
    bool isSliding() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateIndicatorViewWithAnimation(bool animated);
    void animateView(QWidget *view, const QRect &frame);

    int optionsAmount_ = 0;
    std::optional<int> optionIndex_;
    QColor indicatorColor_;
    QPointer<FSColorView> bar_;
    QPointer<QObject> animation_;
};
