#pragma once

#include "IM_MediaItem.h"
#include "PlayerViewController.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

class CMMenu;
class CropViewControllerDelegate;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;

// The Crop tab: rotate and flip, the crop area's size as two fields, the aspect-ratio (image resize
// mode) choice, Reset and Apply to All. The rectangle itself is dragged in the rectangle editor; the
// edit window passes its size here and hands typed sizes on. Keeps backups of the crop rectangle, the
// rotation record and the resize mode of the shown item for Cancel.
class CropViewController : public QWidget
{
    Q_OBJECT
public:
    enum RotateButton { RotateLeft, RotateRight, FlipHorizontal, FlipVertical };

    explicit CropViewController(QWidget *parent = nullptr);
    ~CropViewController() override;

    void setDelegate(CropViewControllerDelegate *delegate) { m_delegate = delegate; }
    void setPlayerViewCtrl(PlayerViewController *controller) { m_playerViewCtrl = controller; }
    PlayerViewController *playerViewCtrl() const { return m_playerViewCtrl; }

    void initAdjustFromMediaItem();
    void resetAdjustToMediaItem();
    bool isChanged() const { return m_changed; }
    void cropRectDidChangeSize(double width, double height);

    // --- Actions
    void rotate(RotateButton button);
    void clickAspectBtn(int mode);
    void clickReset();
    void clickApplyToAllBtn();
    void controlTextDidChange();

    // --- Parts (tests, accessibility)
    QLineEdit *cropWidthField() const { return m_txtCropWidth; }
    QLineEdit *cropHeightField() const { return m_txtCropHeight; }
    QLabel *originalSizeField() const { return m_orgSizeField; }
    MGPullDownButton *aspectRatioButton() const { return m_btnAspectRatio; }
    MGHoverButton *rotateButton(RotateButton button) const { return m_rotateButtons[button]; }

private:
    IM_MediaItemPtr item() const;

    CropViewControllerDelegate *m_delegate = nullptr;
    QPointer<PlayerViewController> m_playerViewCtrl;
    MGHoverButton *m_rotateButtons[4] {};
    QLabel *m_orgSizeField = nullptr;
    QLineEdit *m_txtCropWidth = nullptr;
    QLineEdit *m_txtCropHeight = nullptr;
    MGPullDownButton *m_btnAspectRatio = nullptr;
    CMMenu *m_aspectMenu = nullptr;
    MGHoverButton *m_btnReset = nullptr;
    MGHoverButton *m_btnApplyAll = nullptr;
    QSizeF m_maxVideoSize;
    std::optional<tagRECT> m_pCropRect;
    std::optional<tagRotationData> m_pRotation;
    int m_imageResizeModel = 1;
    bool m_changed = false;
};
