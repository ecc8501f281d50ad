#pragma once

#include "CameraDeviceDirectory.h"
#include "ColorRef.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class ImagePopupButton;

// A panel background filled with a colour or a tiled image, with one centred picture and, over its
// lower part, a pop-up listing the connected cameras. The list follows the camera directory: it is
// rebuilt whenever a camera comes or goes, and hidden while there is none. Choosing a camera, or
// clicking the pop-up's left part, asks the directory to show that camera's information.
class PopupBackgroundView : public QWidget, public CameraDeviceDirectoryDelegate
{
    Q_OBJECT
public:
    // directory: where the cameras come from; the shared directory when null.
    explicit PopupBackgroundView(QWidget *parent = nullptr, CameraDeviceDirectory *directory = nullptr);
    ~PopupBackgroundView() override;

    void setBgColor(const ColorRef &color);
    ColorRef bgColor() const { return bgColor_; }
    void setBgImage(const QImage &image);
    QImage bgImage() const { return bgImage_; }

    void setInSertImage(const QImage &image);
    // Shows the camera pop-up with that background image (by name) and starts following the cameras.
    void addImagePopupButton(const QString &backgroundImageName);

    ImagePopupButton *popupButton() const { return button_; }
    QLabel *imageView() const { return imageView_; }

    void notifyMediaVideoAddItem(const CameraSource &source) override;
    void notifyMediaVideoDeleteItem(const CameraSource &source) override;
    void refreshCameraMenuItem();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class ButtonDelegate;
    void layoutPicture();
    void showInfo(const QVariant &serial);
    CameraDeviceDirectory *directory() const;

    CameraDeviceDirectory *directory_;
    bool registered_ = false;
    ColorRef bgColor_;
    QImage bgImage_;
    QImage insertImage_;
    ImagePopupButton *button_;
    QLabel *imageView_ = nullptr;
    std::unique_ptr<ButtonDelegate> buttonDelegate_;
};
