#pragma once

#include <QWidget>

class QLabel;

// The page shown while no device is there: how to connect one and which devices are supported.
class StartConnectViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit StartConnectViewCtrl(QWidget *parent = nullptr);
    // Also lists camcorders and disks.
    void showUSBCameraSupport();
    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_cameraLine = nullptr;
};
