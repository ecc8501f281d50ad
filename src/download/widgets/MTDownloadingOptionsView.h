#pragma once

#include <QImage>
#include <QWidget>

// A bar filled with a repeating picture ("DownloadingBottomMiddle") that starts at the bar's top-left
// corner, so the pattern stays in place however much of the bar is redrawn. Without that picture the
// bar is shaded in the theme's middle-bar colour.
class MTDownloadingOptionsView : public QWidget
{
    Q_OBJECT
public:
    explicit MTDownloadingOptionsView(QWidget *parent = nullptr);

    // The tile repeated over the bar, for a bar of the given height.
    static QImage patternImage(int height);

protected:
    void paintEvent(QPaintEvent *event) override;
};
