#pragma once

#include <QDialog>
#include <QRect>
#include <QTimer>

class MGHoverButton;
class QLabel;
class QPushButton;

// The small window that explains a speed-up mode before the user switches it on: a short frame
// animation, (for high-speed conversion) an explanation and a help button, and "Turn on". It only
// answers; switching the mode on is the caller's work.
//
// Variants: 1 the convert page's high-speed conversion, anything else the downloader's turbo mode.
class TurboAminWindowCtrl : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kLastFrame = 90;

    explicit TurboAminWindowCtrl(QWidget *parent = nullptr);
    ~TurboAminWindowCtrl() override;

    void setAminType(int type);
    int aminType() const { return m_aminType; }
    // The downloader's compact look: no explanation, no help button.
    void setDisplayForDownload();
    // Runs the window modally, centred over parentFrame (on the screen for an empty rectangle): 1 when
    // the user pressed "Turn on", 0 when the window was closed.
    int showTurboWindow(const QRect &parentFrame);
    // Where the window goes over parentFrame: centred, the differences cut to whole points first.
    static QPoint originOver(const QRect &parentFrame, const QSize &window);

    // The animation: the frame number shown next (2 after a start), and one step of it.
    int imageIndex() const { return m_imageIndex; }
    void startAnimation();
    void animationStep();
    bool isAnimating() const { return m_timer.isActive(); }
    void stopTimer();

    MGHoverButton &turnOnButton() const { return *m_turnonBtn; }

private:
    void clickTurbo();
    void clickHelper();
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    QLabel *m_aminImageView = nullptr;
    MGHoverButton *m_turnonBtn = nullptr;
    QPushButton *m_btnHelper = nullptr;
    QLabel *m_lblTip = nullptr;
    QTimer m_timer;
    int m_imageIndex = 2;
    int m_aminType = 0;
};
