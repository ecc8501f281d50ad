/*
 * Builds the controls for rotation, crop size and resize mode and keeps a backup of what the shown
 * item had. initAdjustFromMediaItem has to run first for each item: it takes the backup, fills the
 * fields and stores the picture size that limits typed values. After that, rotation and resize
 * mode go to the effect player, while typed sizes and the reset rectangle go to the delegate.
 * cropRectDidChangeSize brings sizes back the other way, and resetAdjustToMediaItem writes the
 * backup into the item.
 */
#include "CropViewController.h"

#include "CMMenu.h"
#include "CMMenuItem.h"
#include "EditTabDelegates.h"
#include "EditTabParts.h"
#include "IM_EffectPlayer.h"
#include "IM_Logger.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "PlayerViewController.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using EditTabParts::localized;

CropViewController::CropViewController(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(localized("Crop"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);

    auto *rotateRow = new QHBoxLayout;
    rotateRow->addWidget(EditTabParts::label(localized("Rotation"), this));
    const struct
    {
        const char *slices[3];
        const char *tip;
    } buttons[] = {
        {{"Slice-picture-415_", "Slice-picture-417_", "Slice-picture-419_"}, "Rotate Clockwise"},
        {{"Slice-picture-421_", "Slice-picture-423_", "Slice-picture-425_"}, "Rotate Anticlockwise"},
        {{"Slice-picture-427_", "Slice-picture-429_", "Slice-picture-431_"}, "Flip Horizontal"},
        {{"Slice-picture-433_", "Slice-picture-435_", "Slice-picture-437_"}, "Flip Vertical"},
    };
    for (int i = 0; i < 4; ++i) {
        auto *b = EditTabParts::sliceButton(buttons[i].slices[0], buttons[i].slices[1], buttons[i].slices[2],
                                            localized(buttons[i].tip), this);
        m_rotateButtons[i] = b;
        // The index is captured by value because the loop variable is gone by the time a click
        // arrives.
        connect(b, &QAbstractButton::clicked, this, [this, i] { rotate(RotateButton(i)); });
        rotateRow->addWidget(b);
    }
    rotateRow->addStretch();
    column->addLayout(rotateRow);
    column->addWidget(EditTabParts::splitLine(this));

    auto *grid = new QGridLayout;
    grid->addWidget(EditTabParts::label(localized("Original Size:"), this), 0, 0);
    m_orgSizeField = EditTabParts::label(QString(), this);
    m_orgSizeField->setAccessibleName(localized("Original Size:"));
    grid->addWidget(m_orgSizeField, 0, 1, 1, 3);

    grid->addWidget(EditTabParts::label(localized("Crop Area Size:"), this), 1, 0);
    m_txtCropWidth = new QLineEdit(this);
    m_txtCropHeight = new QLineEdit(this);
    m_txtCropWidth->setAccessibleName(localized("Width"));
    m_txtCropHeight->setAccessibleName(localized("Height"));
    for (QLineEdit *field : {m_txtCropWidth, m_txtCropHeight}) {
        // The field is the validator's parent, so it deletes the validator along with itself.
        field->setValidator(new QIntValidator(0, 99999, field));
        field->setMaximumWidth(70);
        // textEdited fires for typing only, not for setText. The setText calls in this class
        // therefore never come back into controlTextDidChange, which could otherwise loop through
        // the delegate.
        connect(field, &QLineEdit::textEdited, this, &CropViewController::controlTextDidChange);
    }
    grid->addWidget(m_txtCropWidth, 1, 1);
    grid->addWidget(EditTabParts::label(QStringLiteral("X"), this), 1, 2);
    grid->addWidget(m_txtCropHeight, 1, 3);

    grid->addWidget(EditTabParts::label(localized("Aspect Ratio:"), this), 2, 0);
    m_btnAspectRatio = new MGPullDownButton(this);
    m_btnAspectRatio->setAccessibleName(localized("Aspect Ratio:"));
    m_aspectMenu = new CMMenu(m_btnAspectRatio);
    const char *modes[] = {"Full Screen", "Original Resolution", "16:9", "4:3", "Letterbox", "Pan&Scan"};
    for (int i = 0; i < 6; ++i) {
        CMMenuItem *entry = m_aspectMenu->addItemWithTitle(
            localized(modes[i]), [this](CMMenuItem *chosen) { clickAspectBtn(chosen->tag()); });
        // The tag is the resize mode handed to the player and is looked up again by
        // selectItemWithTag, so the order of the titles above must match the mode numbers: "16:9"
        // is mode 2.
        entry->setTag(i);
    }
    m_btnAspectRatio->setCmmenu(m_aspectMenu);
    // Entry 1 matches the initial value of m_imageResizeModel.
    m_btnAspectRatio->selectItemAtIndex(1);
    m_btnAspectRatio->setMinimumWidth(160);
    grid->addWidget(m_btnAspectRatio, 2, 1, 1, 3);
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);
    column->addStretch();

    auto *bottom = new QHBoxLayout;
    m_btnReset = EditTabParts::textButton(localized("Reset"), 1, this);
    m_btnApplyAll = EditTabParts::textButton(localized("Apply to All"), 1, this);
    connect(m_btnReset, &QAbstractButton::clicked, this, &CropViewController::clickReset);
    connect(m_btnApplyAll, &QAbstractButton::clicked, this, &CropViewController::clickApplyToAllBtn);
    bottom->addWidget(m_btnReset);
    bottom->addStretch();
    bottom->addWidget(m_btnApplyAll);
    column->addLayout(bottom);
}

CropViewController::~CropViewController() = default;

// Null when no controller is set, when the controller has been destroyed (the QPointer clears
// itself) or when it has no item. A non-null result therefore also proves that m_playerViewCtrl
// can be dereferenced, which the actions below rely on.
IM_MediaItemPtr CropViewController::item() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

void CropViewController::initAdjustFromMediaItem()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    // These are copies, so later edits to the item leave them alone. A filled optional means that
    // there is a backup to put back.
    m_pCropRect = shown->cropRect();
    m_pRotation = shown->rotation();
    m_imageResizeModel = shown->imageResizeModel();
    m_btnAspectRatio->selectItemWithTag(m_imageResizeModel);
    m_btnAspectRatio->setEnabled(true);
    const tagRECT &r = shown->cropRect();
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // controlTextDidChange measures against this size. Before it is set, the default QSizeF of -1
    // by -1 would limit every typed size to 1.
    m_maxVideoSize = QSizeF(shown->width(), shown->height());
    m_orgSizeField->setText(QStringLiteral("%1 X %2").arg(w).arg(h));
    m_txtCropWidth->setText(QString::number(w));
    m_txtCropHeight->setText(QString::number(h));
    m_changed = false;
}

// Writes to whichever item is shown at the time of the call, so it must run while the backed-up
// item is still the current one. The crop and rotation backups are used once and then dropped,
// even with no item shown; a second call restores only the resize mode, whose backup stays.
void CropViewController::resetAdjustToMediaItem()
{
    const IM_MediaItemPtr shown = item();
    if (m_pCropRect) {
        if (shown)
            shown->cropRect() = *m_pCropRect;
        m_pCropRect.reset();
    }
    if (m_pRotation) {
        if (shown)
            shown->setRotation(*m_pRotation);
        m_pRotation.reset();
    }
    if (shown)
        shown->setImageResizeModel(m_imageResizeModel);
    m_changed = false;
}

// Fractions are cut off, not rounded: a width of 639.8 shows as 639. Only the fields and the
// changed flag are touched; the delegate is not called, so the size is not echoed to its sender.
void CropViewController::cropRectDidChangeSize(double width, double height)
{
    m_txtCropWidth->setText(QString::number(int(width)));
    m_txtCropHeight->setText(QString::number(int(height)));
    m_changed = true;
}

void CropViewController::controlTextDidChange()
{
    // A typed size keeps the rectangle inside the picture from its current corner: at least one
    // pixel, at most what is left right of (below) it.
    const IM_MediaItemPtr shown = item();
    const tagRECT r = shown ? shown->cropRect() : tagRECT {};
    // With a picture 1920 wide and the rectangle's left edge at 400, 1520 pixels remain, so typing
    // 1600 puts 1520 in the field. The outer max keeps the limit at 1 even when the corner lies on
    // or beyond the picture's edge.
    const int maxW = std::max(1, int(m_maxVideoSize.width()) - r.left);
    const int maxH = std::max(1, int(m_maxVideoSize.height()) - r.top);
    int w = m_txtCropWidth->text().toInt();
    int h = m_txtCropHeight->text().toInt();
    if (w > maxW) {
        w = maxW;
        m_txtCropWidth->setText(QString::number(w));
    }
    if (h > maxH) {
        h = maxH;
        m_txtCropHeight->setText(QString::number(h));
    }
    // An empty field reads as 0 and is passed on as 1. The field's text is left as it is, so the
    // user can clear it and go on typing.
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (m_delegate)
        m_delegate->cropWindowDidChangeSize(w, h);
    m_changed = true;
}

void CropViewController::rotate(RotateButton button)
{
    // The item check comes first because it also covers a missing controller; the player is asked
    // for only after that.
    if (!item() || !m_playerViewCtrl->effectPlayer())
        return;
    IM_EffectPlayer *player = m_playerViewCtrl->effectPlayer();
    switch (button) {
    case RotateLeft:
        player->rotateLeft();
        break;
    case RotateRight:
        player->rotateRight();
        break;
    case FlipHorizontal:
        player->flipHorizontal();
        break;
    case FlipVertical:
        player->flipVertical();
        break;
    }
    m_changed = true;
}

// The new mode goes to the menu and the player but not into m_imageResizeModel, which must keep
// the item's earlier mode for resetAdjustToMediaItem.
void CropViewController::clickAspectBtn(int mode)
{
    if (!item() || !m_playerViewCtrl->effectPlayer())
        return;
    m_btnAspectRatio->selectItemWithTag(mode);
    m_playerViewCtrl->effectPlayer()->setDisplayResizeMethod(mode);
    m_changed = true;
}

// Returns to resize mode 1 and to a rectangle covering the whole picture, {0, 0, 1280, 720} for a
// 1280 by 720 item. The backups are not touched, so Cancel after a Reset still brings back what
// the item had before.
void CropViewController::clickReset()
{
    const IM_MediaItemPtr shown = item();
    if (!shown || !m_playerViewCtrl->effectPlayer())
        return;
    IM_EffectPlayer *player = m_playerViewCtrl->effectPlayer();
    player->resetRotation();
    m_btnAspectRatio->selectItemWithTag(1);
    player->setDisplayResizeMethod(1);
    const int w = shown->width();
    const int h = shown->height();
    m_orgSizeField->setText(QStringLiteral("%1 X %2").arg(w).arg(h));
    m_txtCropWidth->setText(QString::number(w));
    m_txtCropHeight->setText(QString::number(h));
    // setText does not trigger textEdited, so the delegate has to be told of the new rectangle
    // explicitly.
    if (m_delegate)
        m_delegate->cropWindowDidChangeRect(tagRECT {0, 0, w, h});
    m_changed = true;
}

// The values copied are those in the shown item's records, not the state of the controls. The
// delegate hears of each changed item separately.
void CropViewController::clickApplyToAllBtn()
{
    // The rotation and resize mode go to every item; each keeps its own crop rectangle.
    EditTabParts::applyToOtherItems(
        m_playerViewCtrl, localized("Are you sure you want to apply the crop to all the files?"), this,
        [](const IM_MediaItem &from, IM_MediaItem &to) {
            to.setRotation(from.rotation());
            to.setImageResizeModel(from.imageResizeModel());
        },
        [this](const IM_MediaItemPtr &changed) {
            if (m_delegate)
                m_delegate->applyWatermarkToMediaItem(changed);
        });
}
