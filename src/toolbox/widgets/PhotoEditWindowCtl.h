#pragma once

#include "IM_ImageItemCtrl.h"

#include <QDialog>
#include <QPointer>

class CropView;
class ICThumbnailView;
class ImageEffectView;
class MGCheckButton;
class MGHoverButton;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;

// The image editor: one image's crop rectangle, turn and mirror (Crop page) and brightness, contrast
// and saturation (Effect page), with the source and the output preview side by side. Every change goes
// straight into the image's edit state; the opener saves it before and restores it on Cancel.
// exec() answers 1 for OK, 0 for Cancel or closing.
class PhotoEditWindowCtl : public QDialog
{
    Q_OBJECT
public:
    explicit PhotoEditWindowCtl(QWidget *parent = nullptr);
    ~PhotoEditWindowCtl() override;

    // Set before the window shows; the source image is then decoded off the main thread.
    void setImageItemCtrl(IM_ImageItemCtrlPtr item);
    const IM_ImageItemCtrlPtr &imageItemCtrl() const { return m_item; }
    void setSupportCropApplyToAll(bool support);
    void setSupportEffectApplyToAll(bool support);
    // 1 (any positive value) opens the Effect page, anything else the Crop page.
    void setBeginIndex(int index);
    int beginIndex() const { return m_beginIndex; }
    bool isCropApplyToAll() const;
    bool isEffectApplyToAll() const;
    // True once the source image is shown and the crop controls work.
    bool isImageLoaded() const { return m_loaded; }
    int runModal();

    // Actions (what the controls run).
    void selectBox(int page);
    int currentPage() const;
    void clickRotateBtn(int tag);
    void clickFlipBtn(int tag);
    void sldColors(int tag, double value);
    void reset(int tag);
    void alignCenter();
    void clickBtnOk();
    void clickBtnCancel();
    // The crop view's drag ended; a crop size field was edited.
    void mediaCropViewDragEnd();
    void controlTextDidEndEditing(QLineEdit *field);

    void flush();
    CropView *cropView() const { return m_cropView; }
    ImageEffectView *effectView() const { return m_effectView; }
    QLineEdit *cropWidthField() const { return m_tfCropWidth; }
    QLineEdit *cropHeightField() const { return m_tfCropHeight; }
    QLabel *originalSizeField() const { return m_tfOriginalSize; }
    MGCheckButton *cropApplyToAllBox() const { return m_btnCropApplyToAll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupImageSrc();
    void placeCropView();
    void setCropControlsEnabled(bool enabled);
    void flushCropView(const QObject *sender);
    void flushEffectView();
    void updatePreview();

    IM_ImageItemCtrlPtr m_item;
    int m_beginIndex = 0;
    bool m_supportCropApplyToAll = false;
    bool m_supportEffectApplyToAll = false;
    bool m_loaded = false;
    bool m_loading = false;

    ICThumbnailView *m_imgSrcView = nullptr;
    CropView *m_cropView = nullptr;
    ImageEffectView *m_effectView = nullptr;
    MGHoverButton *m_cropBtn = nullptr;
    MGHoverButton *m_effectBtn = nullptr;
    QStackedWidget *m_tabBox = nullptr;
    QWidget *m_cropBox = nullptr;
    QWidget *m_effectBox = nullptr;
    QLabel *m_tfOriginalSize = nullptr;
    QLineEdit *m_tfCropWidth = nullptr;
    QLineEdit *m_tfCropHeight = nullptr;
    QSlider *m_sliders[3] = {};
    MGCheckButton *m_btnCropApplyToAll = nullptr;
    MGCheckButton *m_btnEffectApplyToAll = nullptr;
};
