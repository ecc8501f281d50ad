#pragma once

#include "AttachedWindowGeometry.h"

#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>

// A borderless bubble with a triangular arrow whose tip touches a point, usually a point of a parent
// window, holding one view inside a margin. It follows the parent window when that moves or resizes,
// can pick the side that keeps it on screen (side 12), and is drawn as one shape (also without a
// compositing manager: the window is masked to it, and its antialiased rim is drawn over a copy of
// what the parent window shows beneath, so the edge is smooth with or without one).
//
// The bubble is a frameless top-level window transient for the parent. On Wayland, where a client
// cannot place its windows, it is a popup instead (it then closes on a click elsewhere).
// Escape, or the window losing activation, emits didResignKey(); owners close it on that.
class MAAttachedWindow : public QWidget
{
    Q_OBJECT
public:
    // The bubble around view, its arrow at point (in the parent window's coordinates, or on the screen
    // without a parent), on a side (0-11, or 12 to choose), at a distance. Null without a view.
    static std::unique_ptr<MAAttachedWindow> create(QWidget *view, const QPoint &point, QWidget *inWindow = nullptr,
                                                    int side = AttachedWindowGeometry::Automatic, qreal distance = 0);
    ~MAAttachedWindow() override;

    QColor windowBackgroundColor() const { return fillColor_; }
    void setBackgroundColor(const QColor &color);
    // The bubble filled with an image pattern.
    void setBackgroundImage(const QImage &image);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor &color);
    qreal borderWidth() const { return style_.borderWidth; }
    // Never more than the view margin.
    void setBorderWidth(qreal width);
    qreal viewMargin() const { return style_.viewMargin; }
    void setViewMargin(qreal margin);
    qreal arrowBaseWidth() const { return style_.arrowBaseWidth; }
    void setArrowBaseWidth(qreal width);
    qreal arrowHeight() const { return style_.arrowHeight; }
    void setArrowHeight(qreal height);
    bool hasArrow() const { return style_.hasArrow; }
    // Without an arrow the window still keeps the arrow's room.
    void setHasArrow(bool hasArrow);
    qreal cornerRadius() const { return style_.cornerRadius; }
    void setCornerRadius(qreal radius);
    bool drawsRoundCornerBesideArrow() const { return style_.drawsRoundCornerBesideArrow; }
    void setDrawsRoundCornerBesideArrow(bool rounded);

    // Moves the bubble so that its arrow points at the point from that side.
    void setPointSide(const QPoint &point, int side);
    // One place the bubble may open: its arrow at point (as for setPointSide), from side.
    struct Placement
    {
        QPoint point;
        int side = AttachedWindowGeometry::Below;
    };
    // Opens at the first placement that keeps the whole bubble on the visible screen; where none does,
    // at the one that shows most of it. For a bubble that opens from a button near the screen's edge.
    void placeOnScreen(const QList<Placement> &placements);
    QPoint point() const { return point_; }
    // Stores the point only; the bubble moves at the next relayout.
    void setPoint(const QPoint &point) { point_ = point; }
    int side() const { return side_; }
    qreal distance() const { return distance_; }
    QWidget *inWindow() const { return inWindow_; }
    void setInWindow(QWidget *window);
    QWidget *tipView() const { return tipView_; }
    // Hosts another view (the previous one is hidden and given back to no one) and refits the bubble.
    void setTipView(QWidget *view);

    // Recomputes the frame and the shape.
    void redisplay();
    // The bubble's outline in the window's coordinates.
    QPainterPath bubblePath() const;
    // The window's mask: the bubble's shape with a margin for its antialiased rim.
    QBitmap bubbleMask() const;

Q_SIGNALS:
    void didResignKey();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MAAttachedWindow(QWidget *view, const QPoint &point, QWidget *inWindow, int side, qreal distance);
    void relayout();
    void watchParent(QWidget *window);
    void takeBackdrop();

    AttachedWindowGeometry::Style style_;
    QColor borderColor_;
    QColor fillColor_;
    QImage pattern_;
    QPointer<QWidget> tipView_;
    QPointer<QWidget> inWindow_;
    QPoint point_;
    int side_ = 0;
    qreal distance_ = 0;
    QRectF viewFrame_; // window coordinates, y up
    QImage backdrop_; // the parent window's pixels under the bubble
    QPoint backdropOffset_;
    bool redisplaying_ = false;
};
