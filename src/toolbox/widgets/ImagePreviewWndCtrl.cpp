/*
 * Makes one item's output picture on a worker and hands it to the main thread for display.
 * setImageItemCtrl() starts that work and returns at once, so the dialog can open while the note
 * shows.
 */
#include "ImagePreviewWndCtrl.h"

#include "GlobalQueue.h"
#include "ICThumbnailView.h"
#include "Localizer.h"
#include "MainThread.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ImagePreviewWndCtrl::ImagePreviewWndCtrl(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    WidgetHelpers::fillBackground(*this, ThemeColor::windowBackgroundColor());
    resize(720, 540);
    m_effectView = new ICThumbnailView(this);
    m_indicator = new QLabel(Localizer::string(QStringLiteral("Loading...")), m_effectView);
    m_indicator->setStyleSheet(QStringLiteral("color: white"));
    m_indicator->move(12, 12);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_effectView);
}

void ImagePreviewWndCtrl::setImageItemCtrl(IM_ImageItemCtrlPtr item)
{
    m_item = std::move(item);
    // A null item leaves the title and picture as they are, and a result still on its way no
    // longer matches m_item and is dropped.
    if (!m_item)
        return;
    setWindowTitle(m_item->imageItem()->displayName());
    m_indicator->show();
    QPointer<ImagePreviewWndCtrl> self(this);
    IM_ImageItemCtrlPtr shown = m_item;
    GlobalQueue::async([self, shown] {
        const QImage image = shown->createPreConvertImage();
        dispatchOnMainThread([self, shown, image] {
            // The dialog may be gone or hold another item by now. Without the second test, a slow
            // first picture could replace a later one.
            if (!self || self->m_item != shown)
                return;
            self->m_indicator->hide();
            self->m_effectView->setImage(image);
        });
    });
}

QImage ImagePreviewWndCtrl::shownImage() const
{
    return m_effectView->image();
}

int ImagePreviewWndCtrl::runModal()
{
    QWidget *main = WidgetHelpers::applicationMainWindow();
    WidgetHelpers::moveWindowToCenter(this, main ? main->frameGeometry() : QRect());
    return exec();
}
