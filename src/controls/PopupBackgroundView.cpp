/*
 * Combines a painted background, a picture label and a camera pop-up in one widget.
 * addImagePopupButton registers the view with the camera directory, whose notifications then make
 * refreshCameraMenuItem refill the menu. Choosing an item or clicking the button ends in showInfo,
 * which passes the serial number stored in the item to the directory. layoutPicture places picture
 * and button again after a new picture, the button's setup or a resize; the layout's rectangles go
 * through YUp::toQt with the widget's height before use.
 */
#include "PopupBackgroundView.h"

#include "BundleImages.h"
#include "ImagePopupButton.h"
#include "PopupBackgroundLayout.h"
#include "YUp.h"

#include <QPainter>

// Carries the button's clicks to the view's private showInfo. It holds a plain reference, which
// stays valid because the view owns this object.
class PopupBackgroundView::ButtonDelegate : public ImagePopupButtonDelegate
{
public:
    explicit ButtonDelegate(PopupBackgroundView &view)
        : view_(view)
    {
    }
    void clickPopupButton(ImagePopupButton *button) override
    {
        // With no item selected a click does nothing.
        if (CMMenuItem *item = button->selectedItem())
            view_.showInfo(item->representedObject());
    }

private:
    PopupBackgroundView &view_;
};

PopupBackgroundView::PopupBackgroundView(QWidget *parent, CameraDeviceDirectory *directory)
    : QWidget(parent)
    , directory_(directory)
    , button_(new ImagePopupButton(this))
    , buttonDelegate_(std::make_unique<ButtonDelegate>(*this))
{
    // The button exists from the start, hidden and one pixel in size, so the other methods can use
    // it without a null test; addImagePopupButton gives it its real size.
    button_->setGeometry(0, 0, 1, 1);
    button_->hide();
    button_->setDelegate(buttonDelegate_.get());
}

PopupBackgroundView::~PopupBackgroundView()
{
    // The button is a child widget, deleted by QWidget's destructor after buttonDelegate_ is
    // already gone, so its pointer to the delegate is cleared first.
    button_->setDelegate(nullptr);
    // Unregisters only a view that was registered, so that the directory does not keep a pointer
    // to a destroyed one.
    if (registered_)
        if (CameraDeviceDirectory *d = directory())
            d->deleteDelegate(this);
}

CameraDeviceDirectory *PopupBackgroundView::directory() const
{
    // The shared directory is looked up on each call; callers test the result for null.
    return directory_ ? directory_ : CameraDeviceDirectory::shared();
}

void PopupBackgroundView::setBgColor(const ColorRef &color)
{
    bgColor_ = color;
    update();
}

void PopupBackgroundView::setBgImage(const QImage &image)
{
    bgImage_ = image;
    update();
}

void PopupBackgroundView::setInSertImage(const QImage &image)
{
    insertImage_ = image;
    // The label is made with the first picture and reused for later ones. It is lowered so that
    // the button stays above it, and it scales its contents because layoutPicture decides the
    // frame's size.
    if (!imageView_) {
        imageView_ = new QLabel(this);
        imageView_->setGeometry(0, 0, 0, 0);
        imageView_->setScaledContents(true);
        imageView_->setAcceptDrops(false);
        imageView_->lower();
        imageView_->show();
    }
    imageView_->setPixmap(QPixmap::fromImage(image));
    layoutPicture();
}

void PopupBackgroundView::addImagePopupButton(const QString &backgroundImageName)
{
    if (backgroundImageName.isNull())
        return;
    button_->setBackgroundImage(backgroundImageName);
    const QImage bg = BundleImages::imageNamed(backgroundImageName);
    const QSize size = bg.isNull() ? QSize(0, 0) : bg.deviceIndependentSize().toSize();
    // Starts at the bottom left: a 30-high image in a 200-high view puts the button at y 170. It
    // stays there if no picture is set, and an image that cannot be loaded gives it size 0 by 0.
    button_->setGeometry(0, height() - size.height(), size.width(), size.height());
    if (CameraDeviceDirectory *d = directory()) {
        d->addDelegate(this);
        registered_ = true;
    }
    refreshCameraMenuItem();
    layoutPicture();
}

void PopupBackgroundView::notifyMediaVideoAddItem(const CameraSource &)
{
    refreshCameraMenuItem();
}

void PopupBackgroundView::notifyMediaVideoDeleteItem(const CameraSource &)
{
    refreshCameraMenuItem();
}

void PopupBackgroundView::refreshCameraMenuItem()
{
    CameraDeviceDirectory *d = directory();
    const int n = d ? d->cameraMediaItemCount() : 0;
    // With no camera the old items are left in the menu and the button is only hidden.
    if (n >= 1) {
        button_->removeAllItems();
        for (int i = 0; i < n; ++i) {
            const std::optional<CameraSource> source = d->cameraMediaItemAtIndex(i);
            // A skipped camera shifts the later menu positions against the directory's indices, so
            // items are identified by serial number and not by position.
            if (!source)
                continue;
            CMMenuItem *item
                = button_->addItemWithTitle(PopupBackgroundLayout::cameraTitle(source->vendorName, source->productName),
                                            [this](CMMenuItem *chosen) { showInfo(chosen->representedObject()); });
            // Set after the item is added; the action reads it only when the item is chosen.
            item->setRepresentedObject(source->serialNumberID);
        }
    }
    button_->setVisible(n >= 1);
    update();
}

void PopupBackgroundView::showInfo(const QVariant &serial)
{
    const QString id = serial.toString();
    if (id.isEmpty())
        return;
    if (CameraDeviceDirectory *d = directory())
        d->showCameraInfoForID(id);
}

void PopupBackgroundView::layoutPicture()
{
    // Without a picture there is nothing to align to, and the button keeps its place.
    if (insertImage_.isNull())
        return;
    const QRectF B = rect();
    const QSizeF image = insertImage_.deviceIndependentSize();
    const QRectF frame = PopupBackgroundLayout::insertedImageFrame(B, image);
    if (imageView_)
        imageView_->setGeometry(YUp::toQt(frame, height()).toRect());
    const QPointF origin = PopupBackgroundLayout::buttonOrigin(B, image, button_->width());
    // Only the position changes here; the size remains the one set in addImagePopupButton.
    button_->move(YUp::toQt(QRectF(origin, QSizeF(button_->size())), height()).topLeft().toPoint());
}

void PopupBackgroundView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPicture();
}

void PopupBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A set colour wins over the image; with neither, nothing is painted.
    if (bgColor_.isSet()) {
        p.fillRect(rect(), bgColor_.resolve());
    } else if (!bgImage_.isNull()) {
        for (const QRectF &tile : PopupBackgroundLayout::tiles(rect(), bgImage_.deviceIndependentSize()))
            p.drawImage(YUp::toQt(tile, height()), bgImage_);
    }
}
