#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

// The dark backdrop behind the player's picture. Instead of a picture it shows one state at a time:
// nothing, stand-by, music (an item without video), an error with its message, connecting to a cast
// device, loading (a spinner) or playing on a device. The stage of 750 by 410 stays centred.
class MediaPlayerBackgroundView : public QWidget
{
    Q_OBJECT
public:
    enum class State { None, StandBy, Music, Error, Connect, Loading, Playing };

    explicit MediaPlayerBackgroundView(QWidget *parent = nullptr);

    void showNoneAnimation();
    void showStandByAnimation();
    void showMusicAnimation();
    void showErrorAnimation(const QString &message);
    // The cast states may be asked for from any thread; they run on the main thread.
    void showConnectAnimation(const QString &deviceName);
    void showLoadingAnimation();
    void showPlayingAnimation(const QString &deviceName);

    State state() const { return m_state; }
    // The one-line text at the bottom of the stage; empty when hidden.
    QString tipText() const { return m_tips; }

    // The spinner's stroke geometry for a square of side s: inner and outer radius, line width.
    struct SpinnerGeometry
    {
        double inner = 0, outer = 0, lineWidth = 0;
    };
    static SpinnerGeometry spinnerGeometry(double side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(State state, const QString &tips, const QString &picture);
    QRect stageRect() const;

    State m_state = State::None;
    QString m_tips;
    QImage m_picture;
    double m_cycle = 0;
    QTimer m_animation;
};
