/*
 * Builds the controls for output size, resolution, quality and preview, and keeps them in step
 * with a VCompressSettingModel. A user's change goes to the model first, and flush() then writes
 * the model's state back into the controls, so that size, bit rate and quality agree. While that
 * happens m_flushing is set, which keeps the written values from being taken for new input. The
 * format list stands apart: flush() does not write it, and its choice is announced by
 * formatDidChange(). The preview hook is shared by every view and is read under a mutex; the
 * constructor looks at it once, so it has to be installed before a view is built.
 */
#include "VCompressSettingViewCtrl.h"

#include "DecimalOnlyFormatter.h"
#include "DialogLook.h"
#include "EncFormatMgr.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <mutex>
#include <utility>

namespace {

// Held for each read or write of g_previewHook, so that a hook is not replaced while it is being
// copied.
std::mutex g_previewMutex;
VCompressSettingViewCtrl::PreviewHook g_previewHook;

// The English wording itself is what Localizer is asked for, so changing a literal here also
// changes what is looked up.
QString text(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

// The slices come in the order normal, hover, down, disabled. value() gives an empty string past
// the end of the list, so a list of three simply sets no disabled image. The button shows only a
// picture, so its name is given both as the tooltip and to screen readers.
MGHoverButton *sliceButton(QWidget *parent, const char *sheet, const QStringList &slices, const QString &name,
                           QSize size)
{
    auto *b = new MGHoverButton(parent);
    b->setDrawMode(0);
    b->setImageName(QString::fromLatin1(sheet));
    b->setNormalSliceName(slices.value(0));
    b->setHoverSliceName(slices.value(1));
    b->setDownSliceName(slices.value(2));
    if (!slices.value(3).isEmpty())
        b->setDisableSliceName(slices.value(3));
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setFixedSize(size);
    return b;
}

} // namespace

void VCompressSettingViewCtrl::setPreviewHook(PreviewHook hook)
{
    std::lock_guard lock(g_previewMutex);
    g_previewHook = std::move(hook);
}

// False until a hook is set, and again after an empty one is set. Views that already exist keep
// the button visibility they were built with.
bool VCompressSettingViewCtrl::hasPreviewHook()
{
    std::lock_guard lock(g_previewMutex);
    return bool(g_previewHook);
}

VCompressSettingViewCtrl::VCompressSettingViewCtrl(int style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    // Each caption is remembered in m_captions for applyTheme() to colour, and returned so that a
    // row belonging to style 1 can be hidden.
    auto caption = [&](const char *english, int row) {
        auto *label = new QLabel(text(english), this);
        m_captions << label;
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };

    caption("File size:", 0);
    m_slider = new QSlider(Qt::Horizontal, this);
    // The slider holds a position from 0 to 100, not a size; the model turns one into the other.
    m_slider->setRange(0, 100);
    m_slider->setAccessibleName(text("Size slider"));
    m_decrease = sliceButton(this, "MainSlice",
                             {QStringLiteral("RedArrow_Btn_Normal_"), QStringLiteral("RedArrow_Btn_Hover_"),
                              QStringLiteral("RedArrow_Btn_Down_"), QStringLiteral("RedArrow_Btn_Disabled_")},
                             text("Decrease size"), QSize(18, 14));
    m_increase = sliceButton(this, "MainSlice",
                             {QStringLiteral("IncArrow_Btn_Normal_"), QStringLiteral("IncArrow_Btn_Hover_"),
                              QStringLiteral("IncArrow_Btn_Down_"), QStringLiteral("IncArrow_Btn_Disabled_")},
                             text("Increase size"), QSize(18, 14));
    m_sizeField = new QLineEdit(this);
    // The field is the validator's parent, so the validator is deleted together with it.
    m_sizeField->setValidator(new DecimalOnlyFormatter(m_sizeField));
    m_sizeField->setFixedWidth(72);
    m_sizeField->setAccessibleName(text("File size"));
    m_sizeField->setAlignment(Qt::AlignRight);
    m_unit = new QLabel(this);
    auto *steps = new QVBoxLayout;
    steps->setSpacing(0);
    steps->addWidget(m_increase);
    steps->addWidget(m_decrease);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_slider, 1);
    sizeRow->addWidget(m_sizeField);
    sizeRow->addLayout(steps);
    sizeRow->addWidget(m_unit);
    // Says where a typed size was moved to when it lay outside what the video allows. Its line is
    // kept while empty, so that nothing below moves when it speaks.
    m_boundNote = new QLabel(this);
    m_boundNote->setMinimumHeight(m_boundNote->fontMetrics().height());
    auto *sizeBox = new QVBoxLayout;
    sizeBox->setSpacing(2);
    sizeBox->addLayout(sizeRow);
    sizeBox->addWidget(m_boundNote);
    grid->addLayout(sizeBox, 0, 1);

    caption("Quality:", 1);
    m_quality = new QLabel(this);
    grid->addWidget(m_quality, 1, 1);

    caption("Resolution:", 2);
    m_resolution = new QComboBox(this);
    m_resolution->setAccessibleName(text("Resolution:"));
    grid->addWidget(m_resolution, 2, 1, Qt::AlignLeft);

    caption("BitRate:", 3);
    m_bitRate = new QLabel(this);
    grid->addWidget(m_bitRate, 3, 1);

    m_styleOneOnly << caption("Compress:", 4);
    m_reduction = new QLabel(this);
    m_reduction->setAccessibleName(text("Compress:"));
    m_styleOneOnly << m_reduction;
    grid->addWidget(m_reduction, 4, 1);

    m_styleOneOnly << caption("Format:", 5);
    m_formats = new QComboBox(this);
    m_formats->setAccessibleName(text("Format:"));
    grid->addWidget(m_formats, 5, 1, Qt::AlignLeft);

    auto *previewRow = new QHBoxLayout;
    previewRow->addStretch(1);
    m_preview = new MGHoverButton(this);
    m_preview->setTitle(text("Preview"));
    m_preview->setAccessibleName(text("Preview"));
    m_preview->setMinimumSize(90, 28);
    m_question = sliceButton(this, "VCompress1",
                             {QStringLiteral("x5207x56fe-1-14"), QString(), QStringLiteral("x5207x56fe-1-16")},
                             text("Help"), QSize(20, 20));
    previewRow->addWidget(m_preview);
    previewRow->addWidget(m_question);
    grid->addLayout(previewRow, 6, 1);

    // The style 1 controls are built in both styles and only hidden here, so flush() and
    // applyTheme() can write to them without asking for the style. The format list is not a QLabel
    // and so is hidden on its own.
    if (m_style == 0) {
        for (QLabel *label : std::as_const(m_styleOneOnly))
            label->hide();
        m_formats->hide();
    }
    m_preview->setVisible(hasPreviewHook());
    m_question->setVisible(hasPreviewHook());

    // valueChanged is also emitted when flush() calls setValue(), hence the test of m_flushing.
    // The slider is left out of the flush it causes, so it is not moved under the user's hand.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_flushing)
            return;
        m_model.setSliderValue(value);
        flush(m_slider);
    });
    // Sent when Return is pressed and when the field loses the focus, so one edit can arrive
    // twice; endEditing() sorts that out by the field's modified flag.
    connect(m_sizeField, &QLineEdit::editingFinished, this, &VCompressSettingViewCtrl::endEditing);
    // activated is emitted only for a choice made by the user, so filling the list again in
    // flush() does not come back here.
    connect(m_resolution, &QComboBox::activated, this, [this](int index) {
        m_model.selectResolution(m_resolution->itemText(index));
        flush(m_resolution);
    });
    connect(m_increase, &QAbstractButton::clicked, this, [this] { clickChangeFileSize(true); });
    connect(m_decrease, &QAbstractButton::clicked, this, [this] { clickChangeFileSize(false); });
    connect(m_formats, &QComboBox::activated, this, [this] { Q_EMIT formatDidChange(); });
    connect(m_preview, &QAbstractButton::clicked, this, &VCompressSettingViewCtrl::clickPreview);
    connect(m_question, &QAbstractButton::clicked, this, &VCompressSettingViewCtrl::clickBtnQuestion);

    setupFormatPDB();
    applyTheme();
    // The callback uses this view, so its token is kept as a member and goes when the view goes.
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
    // Comes last because it writes to nearly every control made above.
    flush();
}

// The style sheets contain fixed colours, so they have to be built again from ThemeColor whenever
// the theme changes. The constructor calls this once for the first colours.
void VCompressSettingViewCtrl::applyTheme()
{
    const QString css = DialogLook::textColorCss(ThemeColor::color_B1B1B1());
    for (QLabel *label : std::as_const(m_captions))
        label->setStyleSheet(css);
    for (QLabel *label : {m_unit, m_quality, m_bitRate})
        label->setStyleSheet(css);
    m_reduction->setStyleSheet(DialogLook::textColorCss(ThemeColor::orangeTextColor()));
    update();
}

// Each entry carries a list: the format's id at 0, read by selectedFormatID(), and its extension
// at 1, read by initFormatPDB(). A title the catalogue does not know is left out, so positions are
// not fixed: without AVI, MKV would be at 1. Without a catalogue the list stays empty.
void VCompressSettingViewCtrl::setupFormatPDB()
{
    const EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    for (const char *title : {"MP4", "AVI", "MKV", "WMV", "MOV", "M4V", "FLV", "WebM"}) {
        const FormatItemPtr format = catalogue ? catalogue->formatItemForTitle(QString::fromLatin1(title)) : nullptr;
        if (format)
            m_formats->addItem(QString::fromLatin1(title), QVariantList {format->iD(), format->formatExt()});
    }
    if (m_formats->count() > 0)
        m_formats->setCurrentIndex(0);
}

// Preselects a format from the source file's path, in style 1 only. The extensions are gathered in
// list order, so the index that comes back can be used on the list directly. setCurrentIndex()
// does not emit activated, so the signal is sent by hand, even if the index is the same as before.
void VCompressSettingViewCtrl::initFormatPDB()
{
    if (m_style != 1 || m_formats->count() == 0 || !m_model.mediaItem())
        return;
    QStringList extensions;
    for (int i = 0; i < m_formats->count(); ++i)
        extensions << m_formats->itemData(i).toList().value(1).toString();
    m_formats->setCurrentIndex(
        VCompressSettingModel::formatIndexForSource(extensions, m_model.mediaItem()->mediaPath()));
    Q_EMIT formatDidChange();
}

int VCompressSettingViewCtrl::selectedFormatID() const
{
    if (m_formats->currentIndex() < 0)
        return -1;
    return m_formats->currentData().toList().value(0, -1).toInt();
}

// The controls are flushed before initFormatPDB() emits formatDidChange(), so a listener finds
// them already showing the new item. With a null item the preview and step buttons are disabled
// and no format is preselected.
void VCompressSettingViewCtrl::setMediaItem(IM_MediaItemPtr item)
{
    m_model.setMediaItem(std::move(item));
    flush();
    initFormatPDB();
}

void VCompressSettingViewCtrl::setCompressParam(const QVariantMap &param)
{
    m_model.setCompressParam(param);
    flush();
}

// flush() does not write to the format list, so its selection stays here as well.
void VCompressSettingViewCtrl::resetAll()
{
    m_model.resetAll();
    flush();
}

void VCompressSettingViewCtrl::resetNewFormat()
{
    // The format list keeps its choice: it is the format the item now has.
    m_model.resetAll();
    flush();
}

// The child widgets are deleted by the base class after m_model has been destroyed, so a late call
// of endEditing() would work on a model that no longer exists.
VCompressSettingViewCtrl::~VCompressSettingViewCtrl()
{
    // The field gives up the focus while it is torn down: its "editing finished" must not reach a view
    // that is already half gone.
    m_sizeField->disconnect(this);
}

void VCompressSettingViewCtrl::endEditing()
{
    // Only what the user typed: the field's own text is the size rounded to one decimal, and taking
    // it back would move the size away from where the slider put it.
    if (m_flushing || !m_sizeField->isModified())
        return;
    // A size that is taken leaves the field's text alone, so the flag has to be cleared by hand;
    // otherwise the next call, such as the one from an OK button, would take the same text again.
    m_sizeField->setModified(false);
    // Taken leaves the text as the user wrote it, so a typed 12.34 is not cut to one decimal.
    // Every other result makes flush() write the field again.
    const auto taken = m_model.setTypedSize(m_sizeField->text());
    // A bounded or refused size puts the size in force back into the field.
    flush(taken == VCompressSettingModel::SizeEdit::Taken ? m_sizeField : nullptr);
    // The size now stands at the bound the typed one passed. A video with one size only has its
    // reason said already.
    if (taken == VCompressSettingModel::SizeEdit::Bounded && !m_model.isAtSmallest()) {
        const QString note = m_model.fileSize() == m_model.smallestSize() ? QStringLiteral("The smallest size is %1.")
                                                                          : QStringLiteral("The largest size is %1.");
        // Has to follow flush(), which sets the note itself and would wipe this text.
        setBoundNote(Localizer::string(note).arg(shownSize()));
    }
}

// Uses the same two texts as the field and the unit label, so a note never names a size in another
// form than the one on screen.
QString VCompressSettingViewCtrl::shownSize() const
{
    return m_model.sizeText() + QLatin1Char(' ') + m_model.unitText();
}

// The note is also the field's accessible description, so a screen reader can give it together
// with the field.
void VCompressSettingViewCtrl::setBoundNote(const QString &note)
{
    m_boundNote->setText(note);
    m_sizeField->setAccessibleDescription(note);
}

// Typed text is taken first, so that the step starts from it and not from the size before. If the
// step changes nothing there is no flush, and a note just set by endEditing() stays visible.
void VCompressSettingViewCtrl::clickChangeFileSize(bool increase)
{
    endEditing();
    if (m_model.stepFileSize(increase))
        flush();
}

void VCompressSettingViewCtrl::clickPreview()
{
    PreviewHook hook;
    {
        // The hook is copied under the lock and called after it is released. It runs a modal
        // window, and holding the mutex that long would block setPreviewHook() and
        // hasPreviewHook(), for good if they were called on this same thread.
        std::lock_guard lock(g_previewMutex);
        hook = g_previewHook;
    }
    Q_EMIT didClickPreview();
    // Takes a size still being typed before compressParam() is read for the hook.
    endEditing();
    if (!hook || !m_model.mediaItem())
        return;
    // The player window is modal over this one while it converts and plays the section. This window
    // stays up under it: hiding a running dialog would end it.
    hook(window(), m_model.mediaItem(), m_model.compressParam());
}

// A popup closes on a click outside it and, with WA_DeleteOnClose, is then deleted. m_popover is a
// QPointer and turns null at that moment, so the next click builds a new one.
void VCompressSettingViewCtrl::clickBtnQuestion()
{
    if (!m_popover) {
        auto *popover = new QFrame(this, Qt::Popup);
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->setFrameShape(QFrame::StyledPanel);
        popover->setAccessibleName(text("Help"));
        auto *layout = new QVBoxLayout(popover);
        auto *tip = new QLabel(text("Compress 20s of the video to check out the quality of the output file."), popover);
        tip->setWordWrap(true);
        tip->setFixedWidth(220);
        layout->addWidget(tip);
        m_popover = popover;
    }
    // The position below depends on the popover's width and height, so it needs its final size
    // before it is shown.
    m_popover->adjustSize();
    // Above the question button, centred on it.
    const QPoint top = m_question->mapToGlobal(QPoint(m_question->width() / 2, 0));
    // With the button's top centre at (500, 300) and a popover of 240 by 60, it goes to (380,
    // 236), which leaves a gap of 4 above the button.
    m_popover->move(top.x() - m_popover->width() / 2, top.y() - m_popover->height() - 4);
    m_popover->show();
}

// Only the slider, the size field and the resolution list can be left out through leave; the other
// controls are written each time. A null leave writes them all.
void VCompressSettingViewCtrl::flush(const QWidget *leave)
{
    m_flushing = true;
    // A video already at its smallest size takes no other: the note says why nothing moves, for as
    // long as that holds. Otherwise the note is said again by a typed size that is bounded.
    const bool atSmallest = m_model.isAtSmallest();
    setBoundNote(atSmallest
                     ? Localizer::string(
                           QStringLiteral("This video is already at its smallest size, %1: it cannot be made smaller."))
                           .arg(shownSize())
                     : QString());

    // The slider holds whole positions only. Without m_flushing, setting it would send the rounded
    // position back to the model and shift a size that lies between two positions.
    if (leave != m_slider)
        m_slider->setValue(m_model.sliderValue());
    // setText() also clears the field's modified flag, so endEditing() does not mistake this text
    // for typing.
    if (leave != m_sizeField)
        m_sizeField->setText(m_model.sizeText());
    m_unit->setText(m_model.unitText());
    // The list is built anew because the titles come from the model. Its signals are blocked
    // meanwhile, so no one sees it empty. A title that is not in the list gives -1, which selects
    // nothing.
    if (leave != m_resolution) {
        const QSignalBlocker block(m_resolution);
        m_resolution->clear();
        m_resolution->addItems(m_model.resolutionTitles());
        m_resolution->setCurrentIndex(m_model.resolutionTitles().indexOf(m_model.resolutionTitle()));
    }
    m_bitRate->setText(QStringLiteral("%1 kbps").arg(m_model.bitRate()));
    m_quality->setText(Localizer::string(m_model.qualityString()));
    m_reduction->setText(m_model.reductionText());
    const bool hasItem = bool(m_model.mediaItem());
    // Each step button is off at its own bound: with sizes from 2 to 10 and 10 in force, only the
    // decrease button works. Without an item both are off.
    m_increase->setEnabled(hasItem && m_model.fileSize() < m_model.largestSize());
    m_decrease->setEnabled(hasItem && m_model.fileSize() > m_model.smallestSize());
    m_preview->setEnabled(hasItem);
    m_slider->setEnabled(!atSmallest);
    m_flushing = false;
}
