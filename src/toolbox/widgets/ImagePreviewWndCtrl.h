#pragma once

#include "IM_ImageItemCtrl.h"

#include <QDialog>

class ICThumbnailView;
class QLabel;

// Shows an image exactly as it will be written (edited and at its output size), made off the main
// thread while a busy note shows.
class ImagePreviewWndCtrl : public QDialog
{
    Q_OBJECT
public:
    explicit ImagePreviewWndCtrl(QWidget *parent = nullptr);
    void setImageItemCtrl(IM_ImageItemCtrlPtr item);
    int runModal();
    // The picture shown (null until it is made).
    QImage shownImage() const;

private:
    IM_ImageItemCtrlPtr m_item;
    ICThumbnailView *m_effectView = nullptr;
    QLabel *m_indicator = nullptr;
};
