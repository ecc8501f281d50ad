/*
 * Edits the crop, orientation and colours of one image item live, with the source picture beside
 * the result. The crop and colour handlers share one path: they write the value into m_item,
 * redraw the result from it and, where other controls show the same value, bring those in line
 * through a flush method. The controls act only after setImageItemCtrl(), which decodes the
 * picture on a worker; until it arrives, m_loaded keeps the size fields from changing the crop.
 * The apply-to-all choices are not carried out here, only reported to the caller.
 */
#include "PhotoEditWindowCtl.h"

#include "CropView.h"
#include "FSNumberFormatter.h"
#include "GlobalQueue.h"
#include "ICThumbnailView.h"
#include "ImageEffectView.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MainThread.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString editorText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

// Rounds to nearest only from zero upwards: 99.5 gives 100, but -29 would give -28. That is why
// flushEffectView() uses std::lround, as brightness can be negative.
int roundedInt(double value)
{
    return int(value + 0.5);
}

MGHoverButton *sliceButton(QWidget *parent, const char *tip, const char *normal, const char *hover, const char *down)
{
    auto *button = new MGHoverButton(parent);
    button->setImageName(QStringLiteral("MainSlice"));
    button->setDrawMode(0);
    button->setNormalSliceName(QString::fromLatin1(normal));
    button->setHoverSliceName(QString::fromLatin1(hover));
    button->setDownSliceName(QString::fromLatin1(down));
    button->setToolTip(editorText(tip));
    // The button gets no title, so the tip also has to serve as its name for screen readers.
    button->setAccessibleName(editorText(tip));
    button->setFixedSize(28, 28);
    return button;
}

MGHoverButton *textButton(QWidget *parent, const char *title, int displayType)
{
    auto *button = new MGHoverButton(parent);
    button->setButtonDisplayType(displayType);
    button->setTitle(editorText(title));
    button->setMinimumSize(80, 26);
    return button;
}

QLabel *editorLabel(QWidget *parent, const char *text, bool tip = false)
{
    auto *label = new QLabel(editorText(text), parent);
    if (tip)
        label->setToolTip(label->text());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    label->setPalette(palette);
    return label;
}

} // namespace

PhotoEditWindowCtl::PhotoEditWindowCtl(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(editorText("Image Editor"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    WidgetHelpers::fillBackground(*this, ThemeColor::windowBackgroundColor());
    resize(900, 560);

    m_imgSrcView = new ICThumbnailView(this);
    m_imgSrcView->setMinimumSize(380, 300);
    // A child of the source view, so its geometry is in that view's coordinates, the ones
    // placeCropView() takes the picture's frame in.
    m_cropView = new CropView(m_imgSrcView);
    m_cropView->setCropType(4);
    m_cropView->setDragEndHandler([this] { mediaCropViewDragEnd(); });
    m_effectView = new ImageEffectView(this);
    m_effectView->setMinimumSize(380, 300);

    auto *previews = new QGridLayout;
    previews->addWidget(editorLabel(this, "Original Preview"), 0, 0);
    previews->addWidget(editorLabel(this, "Output Preview"), 0, 1);
    previews->addWidget(m_imgSrcView, 1, 0);
    previews->addWidget(m_effectView, 1, 1);

    m_cropBtn = textButton(this, "Crop", 3);
    m_effectBtn = textButton(this, "Effect", 4);
    connect(m_cropBtn, &QAbstractButton::clicked, this, [this] { selectBox(0); });
    connect(m_effectBtn, &QAbstractButton::clicked, this, [this] { selectBox(1); });

    // Crop page.
    m_cropBox = new QWidget(this);
    auto *crop = new QGridLayout(m_cropBox);
    crop->addWidget(editorLabel(m_cropBox, "Original Size:", true), 0, 0);
    m_tfOriginalSize = editorLabel(m_cropBox, "");
    crop->addWidget(m_tfOriginalSize, 0, 1, 1, 3);
    crop->addWidget(editorLabel(m_cropBox, "Crop Area Size:"), 1, 0);
    m_tfCropWidth = new QLineEdit(m_cropBox);
    m_tfCropHeight = new QLineEdit(m_cropBox);
    m_tfCropWidth->setAccessibleName(editorText("Crop width"));
    m_tfCropHeight->setAccessibleName(editorText("Crop height"));
    for (QLineEdit *field : {m_tfCropWidth, m_tfCropHeight}) {
        field->setValidator(new FSNumberFormatter(field));
        field->setMaximumWidth(80);
        connect(field, &QLineEdit::editingFinished, this, [this, field] { controlTextDidEndEditing(field); });
    }
    // Width and height side by side: in columns of the grid they would drift apart as the window
    // widens.
    auto *size = new QHBoxLayout;
    size->addWidget(m_tfCropWidth);
    size->addWidget(new QLabel(QStringLiteral("*"), m_cropBox));
    size->addWidget(m_tfCropHeight);
    size->addStretch();
    crop->addLayout(size, 1, 1, 1, 3);
    crop->addWidget(editorLabel(m_cropBox, "Rotate:"), 2, 0);
    auto *turns = new QHBoxLayout;
    MGHoverButton *rotateL
        = sliceButton(m_cropBox, "Rotate Left", "Slice-picture-415_", "Slice-picture-417_", "Slice-picture-419_");
    MGHoverButton *rotateR
        = sliceButton(m_cropBox, "Rotate Right", "Slice-picture-421_", "Slice-picture-423_", "Slice-picture-425_");
    MGHoverButton *flipH
        = sliceButton(m_cropBox, "Horizontal Clip", "Slice-picture-427_", "Slice-picture-429_", "Slice-picture-431_");
    MGHoverButton *flipV
        = sliceButton(m_cropBox, "Vertical Clip", "Slice-picture-433_", "Slice-picture-435_", "Slice-picture-437_");
    connect(rotateL, &QAbstractButton::clicked, this, [this] { clickRotateBtn(0); });
    connect(rotateR, &QAbstractButton::clicked, this, [this] { clickRotateBtn(1); });
    // The vertical button sends tag 0 and the horizontal one tag 1, the reverse of their order on
    // screen. clickFlipBtn() passes tag 0 on as true.
    connect(flipV, &QAbstractButton::clicked, this, [this] { clickFlipBtn(0); });
    connect(flipH, &QAbstractButton::clicked, this, [this] { clickFlipBtn(1); });
    for (QWidget *button : {rotateL, rotateR, flipH, flipV})
        turns->addWidget(button);
    turns->addStretch();
    crop->addLayout(turns, 2, 1, 1, 3);
    MGHoverButton *alignButton = textButton(m_cropBox, "Align Center", 2);
    alignButton->setToolTip(alignButton->title());
    MGHoverButton *resetCrop = textButton(m_cropBox, "Reset", 2);
    connect(alignButton, &QAbstractButton::clicked, this, [this] { alignCenter(); });
    connect(resetCrop, &QAbstractButton::clicked, this, [this] { reset(0); });
    crop->addWidget(alignButton, 3, 0);
    crop->addWidget(resetCrop, 3, 1);
    m_btnCropApplyToAll = new MGCheckButton(editorText("Apply to all"), m_cropBox);
    m_btnCropApplyToAll->setTextColor(ThemeColor::commonTextColor());
    crop->addWidget(m_btnCropApplyToAll, 4, 0, 1, 4);

    // Effect page: the sliders move in hundredths.
    m_effectBox = new QWidget(this);
    auto *effect = new QGridLayout(m_effectBox);
    effect->addWidget(editorLabel(m_effectBox, "Image Effect"), 0, 0, 1, 2);
    const char *names[3] = {"Brightness:", "Contrast:", "Saturation:"};
    // Each row holds minimum, maximum and start value; contrast thus runs from 0 to 4 and starts
    // at 1. The row number is also the tag, so the order brightness, contrast, saturation must
    // stay the same in sldColors() and flushEffectView().
    const int ranges[3][3] = {{-100, 100, 0}, {0, 400, 100}, {0, 200, 100}};
    for (int tag = 0; tag < 3; ++tag) {
        effect->addWidget(editorLabel(m_effectBox, names[tag], true), tag + 1, 0);
        auto *slider = new QSlider(Qt::Horizontal, m_effectBox);
        slider->setRange(ranges[tag][0], ranges[tag][1]);
        slider->setValue(ranges[tag][2]);
        slider->setAccessibleName(editorText(names[tag]).remove(QLatin1Char(':')));
        // Connected after the start value is set, so building the page reports no change. A slider
        // at 150 passes on 1.5.
        connect(slider, &QSlider::valueChanged, this, [this, tag](int value) { sldColors(tag, value / 100.0); });
        effect->addWidget(slider, tag + 1, 1);
        m_sliders[tag] = slider;
    }
    MGHoverButton *resetEffect = textButton(m_effectBox, "Reset", 2);
    connect(resetEffect, &QAbstractButton::clicked, this, [this] { reset(1); });
    effect->addWidget(resetEffect, 4, 0);
    m_btnEffectApplyToAll = new MGCheckButton(editorText("Apply to all"), m_effectBox);
    m_btnEffectApplyToAll->setTextColor(ThemeColor::commonTextColor());
    effect->addWidget(m_btnEffectApplyToAll, 5, 0, 1, 2);

    m_tabBox = new QStackedWidget(this);
    // The order of adding fixes the page numbers that selectBox() and setBeginIndex() use: 0 for
    // crop, 1 for effect.
    m_tabBox->addWidget(m_cropBox);
    m_tabBox->addWidget(m_effectBox);

    auto *pages = new QHBoxLayout;
    pages->addWidget(m_cropBtn);
    pages->addWidget(m_effectBtn);
    pages->addStretch();

    MGHoverButton *ok = textButton(this, "OK", 2);
    MGHoverButton *cancel = textButton(this, "Cancel", 2);
    connect(ok, &QAbstractButton::clicked, this, [this] { clickBtnOk(); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { clickBtnCancel(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(previews, 1);
    layout->addLayout(pages);
    layout->addWidget(m_tabBox);
    layout->addLayout(buttons);

    m_btnCropApplyToAll->hide();
    m_btnEffectApplyToAll->hide();
    // Nothing is loaded yet, so this also hides the crop view. The crop controls are enabled by
    // setupImageSrc() once the picture is there.
    selectBox(0);
    setCropControlsEnabled(false);
}

PhotoEditWindowCtl::~PhotoEditWindowCtl()
{
    // The fields report the end of editing when they lose focus as the window's children go; by then
    // this object is half gone, and its image must not be touched.
    for (QObject *control :
         std::initializer_list<QObject *> {m_tfCropWidth, m_tfCropHeight, m_sliders[0], m_sliders[1], m_sliders[2]})
        control->disconnect(this);
}

// The controls write straight into this item and clickBtnCancel() restores nothing, so a caller
// that wants to discard edits on Cancel has to pass a working copy.
void PhotoEditWindowCtl::setImageItemCtrl(IM_ImageItemCtrlPtr item)
{
    m_item = std::move(item);
    setupImageSrc();
}

void PhotoEditWindowCtl::setSupportCropApplyToAll(bool support)
{
    m_supportCropApplyToAll = support;
    m_btnCropApplyToAll->setVisible(support);
}

void PhotoEditWindowCtl::setSupportEffectApplyToAll(bool support)
{
    m_supportEffectApplyToAll = support;
    m_btnEffectApplyToAll->setVisible(support);
}

// Any index above 0 opens the effect page; 0 and negative ones open the crop page.
void PhotoEditWindowCtl::setBeginIndex(int index)
{
    m_beginIndex = index > 0 ? 1 : 0;
    selectBox(m_beginIndex);
}

bool PhotoEditWindowCtl::isCropApplyToAll() const
{
    // Tests the stored flag and not the box's visibility: once the dialog has closed, or while the
    // other page is in front, the box is not visible although its tick still counts.
    return m_supportCropApplyToAll && m_btnCropApplyToAll->state() == 1;
}

bool PhotoEditWindowCtl::isEffectApplyToAll() const
{
    return m_supportEffectApplyToAll && m_btnEffectApplyToAll->state() == 1;
}

int PhotoEditWindowCtl::runModal()
{
    WidgetHelpers::moveWindowToCenter(
        this,
        WidgetHelpers::applicationMainWindow() ? WidgetHelpers::applicationMainWindow()->frameGeometry() : QRect());
    return exec();
}

void PhotoEditWindowCtl::selectBox(int page)
{
    m_tabBox->setCurrentIndex(page);
    // Type 3 goes to the button of the page in front and type 4 to the other one.
    m_cropBtn->setButtonDisplayType(page == 0 ? 3 : 4);
    m_effectBtn->setButtonDisplayType(page == 1 ? 3 : 4);
    // The source view stays visible on both pages, so the crop view lying on it has to be hidden
    // separately. It also needs a loaded picture, which is why setupImageSrc() calls this method
    // again after loading.
    m_cropView->setVisible(page == 0 && m_loaded);
}

int PhotoEditWindowCtl::currentPage() const
{
    return m_tabBox->currentIndex();
}

void PhotoEditWindowCtl::setCropControlsEnabled(bool enabled)
{
    // The search is recursive and includes the labels and the apply-to-all box. The effect page is
    // not affected.
    for (QWidget *child : m_cropBox->findChildren<QWidget *>())
        child->setEnabled(enabled);
}

void PhotoEditWindowCtl::setupImageSrc()
{
    // Both resets come before the early return, so an invalid item does not leave the crop page
    // usable with the state of the previous picture.
    setCropControlsEnabled(false);
    m_loaded = false;
    if (!m_item || !m_item->imageItem() || !m_item->imageItem()->valid())
        return;
    // The full picture is decoded off the main thread; the window may be gone when it arrives.
    QPointer<PhotoEditWindowCtl> self(this);
    // The worker gets only the image item. The window and m_item are touched on the main thread
    // alone, after the check that the window still exists and still edits this image.
    IM_ImageItemPtr image = m_item->imageItem();
    m_loading = true;
    GlobalQueue::async([self, image] {
        const QImage upright = image->createNSImage();
        dispatchOnMainThread([self, image, upright] {
            if (!self || !self->m_item || self->m_item->imageItem() != image)
                return;
            self->m_loading = false;
            self->m_imgSrcView->setImage(upright);
            self->m_loaded = !upright.isNull();
            if (!self->m_loaded)
                return;
            // Comes after setImage() on the source view, because the crop view is placed by the
            // frame of the picture shown there. The effect view likewise needs its picture and its
            // item before update(), which otherwise returns without drawing anything new.
            self->placeCropView();
            self->m_effectView->setImage(upright);
            self->m_effectView->setItemCtrl(self->m_item);
            self->m_effectView->update();
            self->setCropControlsEnabled(true);
            self->selectBox(self->currentPage());
            self->flush();
        });
    });
}

// Fits the crop view to the picture as it now lies on screen. The crop comes from the item and not
// from the view's old position, so repeated resizing does not add up rounding errors from
// toRect().
void PhotoEditWindowCtl::placeCropView()
{
    if (!m_item)
        return;
    m_cropView->setMaxSize(m_item->orignalRect().size());
    m_cropView->setGeometry(m_imgSrcView->resolvedImageFrame().toRect());
    m_cropView->setResultRect(m_item->cropRect());
}

void PhotoEditWindowCtl::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_loaded)
        placeCropView();
}

void PhotoEditWindowCtl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A picture may have arrived before the layout gave the source view its final size, so the
    // crop view is placed again here.
    if (m_loaded)
        placeCropView();
}

void PhotoEditWindowCtl::updatePreview()
{
    m_effectView->update();
}

// Tag 0 turns left, passed on as true. Only the output preview is redrawn: the source view stays
// upright, and the effect view applies the orientation after the crop.
void PhotoEditWindowCtl::clickRotateBtn(int tag)
{
    if (!m_item)
        return;
    m_item->rotate(tag < 1);
    updatePreview();
}

void PhotoEditWindowCtl::clickFlipBtn(int tag)
{
    if (!m_item)
        return;
    m_item->flip(tag < 1);
    updatePreview();
}

void PhotoEditWindowCtl::sldColors(int tag, double value)
{
    if (!m_item)
        return;
    if (tag == 0)
        m_item->setBrightness(value);
    else if (tag == 1)
        m_item->setContrast(value);
    else
        m_item->setSaturation(value);
    // No flush is needed, since the slider that was moved already shows the value.
    updatePreview();
}

void PhotoEditWindowCtl::reset(int tag)
{
    if (!m_item)
        return;
    if (tag == 0) {
        m_item->resetCrop();
        updatePreview();
        flushCropView(nullptr);
    } else {
        m_item->resetEffect();
        updatePreview();
        flushEffectView();
    }
}

void PhotoEditWindowCtl::alignCenter()
{
    if (!m_item)
        return;
    const QRectF orig = m_item->orignalRect();
    QRectF crop = m_item->cropRect();
    // Only the position changes. In a 1000*800 image a 400*300 crop moves to x 300 and y 250.
    crop.moveTo(orig.x() + (orig.width() - crop.width()) / 2, orig.y() + (orig.height() - crop.height()) / 2);
    m_item->setCropRect(crop);
    updatePreview();
    flushCropView(nullptr);
}

void PhotoEditWindowCtl::clickBtnOk()
{
    // A size being typed counts: it is applied before the window closes.
    if (QWidget *focus = focusWidget()) {
        // If the button takes no focus when clicked, the field keeps it and editingFinished has
        // not been sent yet.
        if (focus == m_tfCropWidth || focus == m_tfCropHeight)
            controlTextDidEndEditing(static_cast<QLineEdit *>(focus));
    }
    // runModal() returns this code: 1 for OK and 0 for Cancel, the same 0 that QDialog gives for
    // Escape.
    done(1);
}

void PhotoEditWindowCtl::clickBtnCancel()
{
    done(0);
}

void PhotoEditWindowCtl::mediaCropViewDragEnd()
{
    if (!m_item)
        return;
    m_item->setCropRect(m_cropView->getResultRect());
    updatePreview();
    // Naming the crop view as the sender updates the size fields but does not write the rectangle
    // back into the view it was just read from.
    flushCropView(m_cropView);
}

void PhotoEditWindowCtl::controlTextDidEndEditing(QLineEdit *field)
{
    // Until the picture is in, the fields and the crop view do not describe this item yet, and
    // reading them would overwrite its crop.
    if (!m_item || !m_loaded || (field != m_tfCropWidth && field != m_tfCropHeight))
        return;
    // Both fields are read whichever one was left, as the crop is set as a whole. Empty text
    // counts as 0 and is then raised to the minimum.
    int w = roundedInt(m_tfCropWidth->text().toDouble());
    int h = roundedInt(m_tfCropHeight->text().toDouble());
    const QSizeF min = m_cropView->minSize();
    const QSizeF max = m_cropView->maxSize();
    // The limits lose their fractions here just as in the full-size tests below. With a maximum
    // width of 640.5, a typed 641 is held at 640, and 640 counts as the full width.
    const auto held = [](int value, double low, double high) {
        if (value < int(low))
            return int(low);
        if (value > int(high))
            return int(high);
        return value;
    };
    const int heldW = held(w, min.width(), max.width());
    const int heldH = held(h, min.height(), max.height());
    // Corrected numbers must be written here, because the flush at the end leaves the fields
    // alone. setText() does not send editingFinished, so this method is not entered again.
    if (heldW != w)
        m_tfCropWidth->setText(QString::number(heldW));
    if (heldH != h)
        m_tfCropHeight->setText(QString::number(heldH));
    w = heldW;
    h = heldH;
    QRectF r = m_cropView->getResultRect();
    // Keeps the top left corner, so the crop grows or shrinks to the right and downwards.
    r.setSize(QSizeF(w, h));
    // The full width fits only from the left edge: a crop at x 300 in a 1000 pixel wide image
    // would otherwise reach to 1300. The height is treated the same way.
    if (w == int(max.width()))
        r.moveLeft(0);
    if (h == int(max.height()))
        r.moveTop(0);
    m_item->setCropRect(r);
    updatePreview();
    flushCropView(m_cropBox);
}

void PhotoEditWindowCtl::flush()
{
    flushCropView(nullptr);
    flushEffectView();
}

// Shows the item's crop in the controls, except in the one the change came from: the crop view
// after a drag, the crop page after typing. A null sender, as used after loading, resetting or
// centring, rewrites both.
void PhotoEditWindowCtl::flushCropView(const QObject *sender)
{
    if (!m_item)
        return;
    if (sender != m_cropView)
        m_cropView->setResultRect(m_item->cropRect());
    if (sender != m_cropBox) {
        const QRectF orig = m_item->orignalRect();
        m_tfOriginalSize->setText(QStringLiteral("%1*%2").arg(roundedInt(orig.width())).arg(roundedInt(orig.height())));
        m_tfCropWidth->setText(QString::number(roundedInt(m_item->cropRect().width())));
        m_tfCropHeight->setText(QString::number(roundedInt(m_item->cropRect().height())));
    }
}

void PhotoEditWindowCtl::flushEffectView()
{
    if (!m_item)
        return;
    const double values[3] = {m_item->brightness(), m_item->contrast(), m_item->saturation()};
    for (int tag = 0; tag < 3; ++tag) {
        // Unblocked, setValue() would call sldColors(), which would store the rounded value in the
        // item, 0.333 becoming 0.33, and redraw the preview for each slider that moves.
        const QSignalBlocker block(m_sliders[tag]);
        // Cutting off the fraction could lose a step: 0.29 * 100 comes out just below 29 in
        // floating point and would set the slider to 28.
        m_sliders[tag]->setValue(int(std::lround(values[tag] * 100)));
    }
}
