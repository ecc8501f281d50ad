#pragma once

#include <QWidget>

class MGProgressIndicator;
class QLabel;
class QTimer;

// The page shown while a device connects: a frame animation and a progress bar that runs to 100 in
// 130 steps of 0.05 s and then holds at 99 until the connection ends.
class ConnectingViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectingViewCtrl(QWidget *parent = nullptr);

    void startConnectAnimation();
    void stopConnectAnimation();
    // One step of the animation (the timer's tick).
    void updateConnectingImage();
    // The name of the animation frame for the current step.
    QString imageSlice();
    double progressValue() const;
    bool isAnimating() const;

private:
    void showFrame(const QString &slice);

    quint64 m_imageIndex = 0;
    quint64 m_progressIndex = 0;
    QTimer *m_connectTimer = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_frame = nullptr;
    MGProgressIndicator *m_progress = nullptr;
};
