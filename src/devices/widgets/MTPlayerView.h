#pragma once

#include <QImage>

#include <QPointer>
#include <QWidget>

class ImageBackgroundView;
class YRKSpinningIndicator;

// The preview player's view: black, with the player's picture filling it, a background image while
// nothing plays, the control bar centred 16 points above the bottom, a close button at the top left
// and a loading spinner in the middle. While playing, the bar and the close button show while the
// pointer is over the view.
class MTPlayerView : public QWidget
{
    Q_OBJECT
public:
    explicit MTPlayerView(QWidget *parent = nullptr);

    // The control bar and the close button (owned by the controller's layout, children of this view).
    void setControls(ImageBackgroundView *controlBar, QWidget *closeButton);
    // The player's picture; fills the view under the controls.
    void setVideoView(QWidget *video);
    QWidget *videoView() const { return video_; }

    QImage bkgImg() const { return imgBackground_; }
    void setBkgImg(const QImage &image);
    bool isPlaying() const { return bPlaying_; }
    void setPlaying(bool playing);

    // Places the bar and the close button over the picture and makes the spinner when there is none.
    void addControlView();
    // false shows the spinner (made by addControlView when needed); true removes it.
    void setLoadingHidden(bool hidden);
    bool isLoadingShown() const;
    YRKSpinningIndicator *spinner() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setControlsVisible(bool visible);

    QImage imgBackground_;
    QPointer<ImageBackgroundView> viewPlayCtl_;
    QPointer<QWidget> closeButton_;
    QPointer<QWidget> video_;
    QPointer<YRKSpinningIndicator> chrysanthemum_;
    bool bPlaying_ = true;
};
