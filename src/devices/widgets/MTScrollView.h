#pragma once

#include <QScrollArea>

class MTMediaBrowserView;

// The scroll view around the clip grid: scrolling places the newly visible cells, and a new width
// lays the grid out again.
class MTScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit MTScrollView(QWidget *parent = nullptr);

    // The grid becomes the scrolled content.
    void setMediaBrowserView(MTMediaBrowserView *grid);
    MTMediaBrowserView *mediaBrowserView() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
