#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class PlayerControlStrip;
class PlayerViewController;
class QTimer;

// The output preview proper: the effect player's picture (and the audio cover) fill it. A double click
// takes it full screen and back; in full screen the mouse brings up floating controls for five
// seconds, space plays or pauses, the arrows go to the previous or next item and Escape leaves. The
// picture moves into a screen-filling window and back, and a playing preview is paused around the
// move back. Main thread.
class PlayerBackgroundView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kControlsHideMs = 5000;

    PlayerBackgroundView(PlayerViewController *controller, QWidget *parent = nullptr);
    ~PlayerBackgroundView() override;

    // Whether a double click may toggle full screen (off by default).
    void setNeedFullScreenMode(bool need) { m_needFullScreenMode = need; }
    bool isFullScreenMode() const { return m_bInFullScreenMode; }
    void playerEnterFullScreenMode();
    void playerExitFullScreenMode();
    // The colour the view fills its bounds with (black by default; grey when set invalid).
    void setColor(const QColor &color);

    // Full-screen parts (null until first full screen).
    QWidget *fullScreenWindow() const { return m_fullScreenWindow; }
    PlayerControlStrip *fullScreenControls() const { return m_fullControls; }
    void showFullScreenControllerView();
    void hideFullScreenControllerView();
    bool isFullScreenControllerShown() const;

Q_SIGNALS:
    void fullScreenChanged(bool fullScreen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitChildren();
    void placeControls();

    QPointer<PlayerViewController> m_controller;
    QColor m_color = Qt::black;
    bool m_needFullScreenMode = false;
    bool m_bInFullScreenMode = false;
    QPointer<QWidget> m_host; // where the view sits outside full screen
    QWidget *m_fullScreenWindow = nullptr; // a top-level child of the host's window
    PlayerControlStrip *m_fullControls = nullptr;
    QTimer *m_hideTimer = nullptr;
};
