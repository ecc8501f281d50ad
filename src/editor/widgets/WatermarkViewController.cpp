/*
 * Puts a picture, a text or no watermark on the media item the player shows, and edits its
 * transparency, font, colour and box. The on/off and picture/text marks are set on the item
 * directly; the other edits go through the effect player and are read back from the item. A change
 * of kind runs from clickKind through selectWaterMarkType, and a new picture, text or font then
 * has its box worked out by placeWatermarkBox. initWaterMarkFromMediaItem must run before
 * resetWaterMarkToMediaItem, since it takes the copy that the reset writes back.
 */
#include "WatermarkViewController.h"

#include "EditTabDelegates.h"
#include "EditTabParts.h"
#include "IM_EffectPlayer.h"
#include "IM_Logger.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "PlayerViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

using EditTabParts::localized;

WatermarkViewController::WatermarkViewController(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(localized("Watermark"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    auto *grid = new QGridLayout;
    // The order must match the values of Kind: the loop index picks the title, the slot in
    // m_radios and the kind sent to clickKind.
    const char *titles[] = {"None", "Image Type", "Text Type"};
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = EditTabParts::radioButton(localized(titles[i]), this);
        connect(m_radios[i], &QAbstractButton::clicked, this, [this, i] { clickKind(Kind(i)); });
    }
    grid->addWidget(m_radios[NoWatermark], 0, 0);
    grid->addWidget(m_radios[Image], 1, 0);
    m_txtImagePath = new QLineEdit(this);
    m_txtImagePath->setReadOnly(true);
    m_txtImagePath->setAccessibleName(localized("Image Type"));
    grid->addWidget(m_txtImagePath, 1, 1);
    m_btnLoadImage = EditTabParts::sliceButton("Slice-picture-182_", "Slice-picture-184_", "Slice-picture-186_",
                                               localized("Load"), this);
    connect(m_btnLoadImage, &QAbstractButton::clicked, this, &WatermarkViewController::clickLoadWatermarkImageBtn);
    grid->addWidget(m_btnLoadImage, 1, 2);
    grid->addWidget(m_radios[Text], 2, 0);
    m_txtWaterMark = new QLineEdit(this);
    m_txtWaterMark->setAccessibleName(localized("Text Type"));
    // textEdited fires for typing but not for setText, so filling the field from the item does not
    // come back as an edit.
    connect(m_txtWaterMark, &QLineEdit::textEdited, this, &WatermarkViewController::controlTextDidChange);
    grid->addWidget(m_txtWaterMark, 2, 1);
    m_btnFont = new MGHoverButton(this);
    m_btnFont->setDrawMode(0);
    m_btnFont->setImageName(QStringLiteral("MainSlice"));
    m_btnFont->setNormalSliceName(QStringLiteral("ChangedFontBtn_Nomal_"));
    m_btnFont->setHoverSliceName(QStringLiteral("ChangedFontBtn_Hover_"));
    m_btnFont->setDownSliceName(QStringLiteral("ChangedFontBtn_Down_"));
    m_btnFont->setDisableSliceName(QStringLiteral("ChangedFontBtn_Disabled_"));
    m_btnFont->setAccessibleName(localized("Font:"));
    m_btnFont->setToolTip(localized("Font:"));
    m_btnFont->setFixedSize(28, 28);
    connect(m_btnFont, &QAbstractButton::clicked, this, &WatermarkViewController::clickSetFontBtn);
    grid->addWidget(m_btnFont, 2, 2);
    column->addLayout(grid);
    column->addWidget(EditTabParts::splitLine(this));

    auto *transparency = new QHBoxLayout;
    m_textTransparency = EditTabParts::label(QString(), this);
    m_sldTransparency = EditTabParts::slider(0, 100, 50, localized("Transparency:"), this);
    connect(m_sldTransparency, &QSlider::valueChanged, this,
            &WatermarkViewController::clickWatermarkTransparencySlider);
    transparency->addWidget(m_textTransparency);
    transparency->addWidget(m_sldTransparency, 1);
    column->addLayout(transparency);
    // The label needs this first call, because the slider got its 50 before its signal was
    // connected. The slider must exist by now: setTransValue reads its maximum.
    setTransValue(50);
    column->addStretch();
    m_btnApplyToAll = EditTabParts::textButton(localized("Apply to All"), 1, this);
    connect(m_btnApplyToAll, &QAbstractButton::clicked, this, &WatermarkViewController::clickApplyToAllBtn);
    column->addWidget(m_btnApplyToAll, 0, Qt::AlignRight);
}

WatermarkViewController::~WatermarkViewController() = default;

// Null without a player controller. A non-null result therefore also proves m_playerViewCtrl,
// which is why the methods below test item() and then use the controller unchecked.
IM_MediaItemPtr WatermarkViewController::item() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

WatermarkViewController::Kind WatermarkViewController::kind() const
{
    if (m_radios[Image]->state() == 1)
        return Image;
    if (m_radios[Text]->state() == 1)
        return Text;
    return NoWatermark;
}

// Writes the label alone, as in "50/100" after the title; the slider and the opacity stay as they
// are.
void WatermarkViewController::setTransValue(int value)
{
    m_textTransparency->setText(
        QStringLiteral("%1 %2/%3").arg(localized("Transparency:")).arg(value).arg(m_sldTransparency->maximum()));
}

void WatermarkViewController::initWaterMarkFromMediaItem()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    // The copy has to come before clickKind, which already writes to the item: its marks, and
    // possibly a first box.
    m_pWatermarkEffect = std::make_unique<tagWatermarkEffect>(shown->watermarkEffect());
    // Both fields are emptied because selectWaterMarkType fills just the one of the chosen kind;
    // the other would keep the text of the item shown before.
    m_txtWaterMark->clear();
    m_txtImagePath->clear();
    if (shown->enableWatermark())
        clickKind(shown->useImageWatermark() ? Image : Text);
    else
        clickKind(NoWatermark);
    // Must stay last: clickKind has just marked the tab as changed, though the user has done
    // nothing yet.
    m_changed = false;
}

// Writes the kept bytes over the item's effect block and drops the copy, so a second call leaves
// the item alone. The target is the item shown now, so call this while the item from
// initWaterMarkFromMediaItem is still shown. The byte copy requires tagWatermarkEffect to stay
// plain data, without members that own memory.
void WatermarkViewController::resetWaterMarkToMediaItem()
{
    const IM_MediaItemPtr shown = item();
    if (m_pWatermarkEffect && shown)
        std::memcpy(&shown->watermarkEffect(), m_pWatermarkEffect.get(), sizeof(tagWatermarkEffect));
    m_pWatermarkEffect.reset();
    m_changed = false;
}

void WatermarkViewController::clickKind(Kind chosen)
{
    // The radios are set first because selectWaterMarkType reads the choice back from them through
    // kind().
    for (int i = 0; i < 3; ++i)
        m_radios[i]->setState(i == chosen ? 1 : 0);
    selectWaterMarkType();
    m_changed = true;
}

void WatermarkViewController::selectWaterMarkType()
{
    const IM_MediaItemPtr shown = item();
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!shown || !player)
        return;
    const Kind k = kind();
    // Without the blocker, setValue would run clickWatermarkTransparencySlider and store an
    // opacity. Choosing None moves the slider to 0, which would overwrite the item's opacity with
    // 100. As it is, an opacity of 70 survives None and shows as 30 when a picture or text is
    // chosen again. The label has to be set by hand for the same reason.
    const QSignalBlocker quiet(m_sldTransparency);
    if (k == NoWatermark) {
        m_btnLoadImage->setEnabled(false);
        m_btnFont->setEnabled(false);
        m_txtWaterMark->setEnabled(false);
        player->setWatermarkRectViewMode(false);
        shown->setEnableWatermark(false);
        shown->setUseImageWatermark(false);
        m_sldTransparency->setValue(0);
        setTransValue(0);
        m_sldTransparency->setEnabled(false);
        player->setWatermarkType(0);
    } else {
        player->setWatermarkRectViewMode(true);
        // Has to precede placeWatermarkBox, which returns at once for an item whose watermark is
        // off. The picture/text mark set below must precede it too, as it decides how the box is
        // found.
        shown->setEnableWatermark(true);
        m_sldTransparency->setEnabled(true);
        const int t = 100 - shown->watermarkOpacity();
        m_sldTransparency->setValue(t);
        setTransValue(t);
        if (k == Image) {
            shown->setUseImageWatermark(true);
            player->setWatermarkType(1);
            m_txtImagePath->setText(shown->watermarkImagePath());
            m_btnLoadImage->setEnabled(true);
            m_btnFont->setEnabled(false);
            m_txtWaterMark->setEnabled(false);
            placeWatermarkBox();
        } else {
            shown->setUseImageWatermark(false);
            player->setWatermarkType(2);
            m_txtWaterMark->setText(shown->watermarkText());
            m_btnLoadImage->setEnabled(false);
            m_btnFont->setEnabled(true);
            m_txtWaterMark->setEnabled(true);
            // Comes after setEnabled, since a disabled widget does not take the focus.
            m_txtWaterMark->setFocus();
            placeWatermarkBox();
        }
    }
    checkWatermarkCropWndStatus();
}

// Sends the delegate true when there is nothing to draw (no item, watermark off, or an empty path
// or text) and false otherwise. It also marks the tab as changed.
void WatermarkViewController::checkWatermarkCropWndStatus()
{
    const IM_MediaItemPtr shown = item();
    bool show = false;
    if (shown && shown->enableWatermark()) {
        show = shown->useImageWatermark() ? !shown->watermarkImagePath().isEmpty() : !shown->watermarkText().isEmpty();
    }
    if (m_delegate)
        m_delegate->WatermarkSetCropWindow(!show);
    m_changed = true;
}

void WatermarkViewController::clickWatermarkTransparencySlider(int value)
{
    if (!item() || !m_playerViewCtrl->effectPlayer())
        return;
    setTransValue(value);
    // The slider counts transparency, the player opacity: 30 on the slider is stored as 70.
    m_playerViewCtrl->effectPlayer()->setWatermarkOpacity(100 - value);
    m_changed = true;
}

void WatermarkViewController::clickLoadWatermarkImageBtn()
{
    if (!item() || !m_playerViewCtrl->effectPlayer() || kind() != Image)
        return;
    // open() returns at once, so the dialog lives on the heap and deletes itself on closing. The
    // choice arrives later through fileSelected; cancelling sends nothing and leaves the picture
    // as it was.
    auto *chooser
        = new QFileDialog(window(), QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                          localized("Images") + QStringLiteral(" (*.bmp *.jpg *.jpeg *.png *.gif *.ico *.tif *.tiff)"));
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, &WatermarkViewController::chooseWatermarkImage);
    chooser->open();
}

void WatermarkViewController::chooseWatermarkImage(const QString &path)
{
    // Checked again because the item or player may have gone while the dialog was open.
    if (path.isEmpty() || !item() || !m_playerViewCtrl->effectPlayer())
        return;
    // The path goes in before the two calls below, which both look for it in the item: without
    // one, no box is placed.
    m_playerViewCtrl->effectPlayer()->setWatermarkImagePath(path);
    m_txtImagePath->setText(path);
    placeWatermarkBox();
    checkWatermarkCropWndStatus();
    m_changed = true;
}

void WatermarkViewController::clickSetFontBtn()
{
    const IM_MediaItemPtr shown = item();
    if (!shown || !m_playerViewCtrl->effectPlayer() || kind() != Text)
        return;
    QFont font(shown->watermarkTextFontName());
    // QFont rejects a point size of 0 or less, so an item without a size keeps the default one.
    if (shown->watermarkTextFontSize() > 0)
        font.setPointSize(shown->watermarkTextFontSize());
    const RGBCOLOR c = shown->watermarkTextColor();
    if (m_delegate)
        m_delegate->showFontPanelWithFont(font, QColor(c.red, c.green, c.blue, c.alpha));
    m_changed = true;
}

void WatermarkViewController::changeFont(const QFont &font)
{
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!player)
        return;
    if (font.family().isEmpty()) {
        IM_Logger::error(QStringLiteral("%1 convertFont is nil, src select font:%2")
                             .arg(QLatin1String(Q_FUNC_INFO), font.toString()));
        return;
    }
    player->setTextFont(font.family());
    // The fraction is cut off: 12.5 points become 12. Family and size are both set before the box
    // is placed, because its extent is measured from them.
    player->setTextFontSize(int(font.pointSizeF()));
    placeWatermarkBox();
    if (m_delegate && item() && !item()->watermarkText().isEmpty())
        m_delegate->WatermarkSetCropWindow(false);
    // A new font is an edit like any other: Save and Cancel must see it.
    m_changed = true;
}

void WatermarkViewController::changeColor(const QColor &color)
{
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!player || !color.isValid())
        return;
    // Colour does not alter the text's extent, so the box is not placed again.
    player->setTextFontColor(EditTabParts::rgbColor(color));
    m_changed = true;
}

void WatermarkViewController::controlTextDidChange(const QString &text)
{
    if (!item() || !m_playerViewCtrl->effectPlayer())
        return;
    if (kind() == Image)
        return;
    m_playerViewCtrl->effectPlayer()->setTextContent(text);
    // For an emptied text this returns early and the old box stays, so text typed next starts from
    // the same corner.
    placeWatermarkBox();
    checkWatermarkCropWndStatus();
    m_changed = true;
}

void WatermarkViewController::placeWatermarkBox()
{
    const IM_MediaItemPtr shown = item();
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!shown || !player || !shown->enableWatermark())
        return;
    const QSize out = player->outputPictureSize();
    // Also protects the clamps below, whose upper bounds would fall under their lower ones for an
    // empty frame.
    if (out.isEmpty())
        return;
    // The box the editor shows is the watermark's place in the item: a watermark without one gets it
    // now, so that the preview draws it where the box is from the start.
    const tagFRECT &position = shown->watermarkEffect().position;
    // A box without width or height counts as not placed.
    const bool placed = position.right > position.left && position.bottom > position.top;
    if (shown->useImageWatermark()) {
        // A picture starts as a quarter of the frame's size, in its middle.
        if (!placed && !shown->watermarkImagePath().isEmpty()) {
            // For a 1920x1080 frame the box is 480x270 at 720,405. The minimum of 1 keeps a frame
            // under 4 pixels wide or high from giving an empty box, which would count as unplaced.
            const int w = std::max(1, out.width() / 4), h = std::max(1, out.height() / 4);
            const int left = (out.width() - w) / 2, top = (out.height() - h) / 2;
            player->setWatermarkRect(tagRECT {left, top, left + w, top + h});
        }
        // A picture that already has a box keeps it, also when another file is loaded.
        return;
    }
    const QString text = shown->watermarkText();
    if (text.isEmpty())
        return;
    // A text is drawn at its own size: the box is the text's extent in output pixels, from the
    // box's corner, kept inside the picture. A first placing centres it: the output frame's corners
    // may be the bars round a picture of another shape.
    QFont font(shown->watermarkTextFontName());
    // Pixels, not points, so the measured width does not depend on the screen's resolution.
    font.setPixelSize(player->watermarkTextPixels());
    const QFontMetrics metrics(font);
    int w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = std::max(w, metrics.horizontalAdvance(line));
    // With a widest line of 300 the box is 302 wide, and in a 1920 frame it starts at 809 when
    // first placed. A line wider than the frame gives a box of the frame's width.
    w = std::clamp(w + 2, 1, out.width());
    const int h = std::clamp(metrics.lineSpacing() * int(text.count(QLatin1Char('\n')) + 1), 1, out.height());
    const tagRECT current = player->rcWatermarkRealRect();
    int left = placed ? current.left : (out.width() - w) / 2;
    int top = placed ? current.top : (out.height() - h) / 2;
    // Pulls a box back when longer text would push it over the edge: 302 wide at 1700 in a 1920
    // frame moves to 1618. The range is valid because w and h were limited to the frame above.
    left = std::clamp(left, 0, out.width() - w);
    top = std::clamp(top, 0, out.height() - h);
    player->setWatermarkRect(tagRECT {left, top, left + w, top + h});
}

void WatermarkViewController::clickApplyToAllBtn()
{
    EditTabParts::applyToOtherItems(
        m_playerViewCtrl, localized("Are you sure you want to apply the watermark to all the files?"), this,
        [](const IM_MediaItem &from, IM_MediaItem &to) {
            // Replaces the target's whole effect block, including its box position; whatever
            // watermark settings it held there are lost.
            std::memcpy(&to.watermarkEffect(), &from.watermarkEffect(), sizeof(tagWatermarkEffect));
        },
        [this](const IM_MediaItemPtr &changed) {
            if (m_delegate)
                m_delegate->applyWatermarkToMediaItem(changed);
        });
}
