/*
 * Edits the output quality and pixel size held in m_metadata, which setMetadata fills. The control
 * handlers pass the entered value through QualitySettingRules, store the result in the map and
 * call flush, which writes the map back to the controls; the map, not the fields, is therefore the
 * state to trust. The aspect ratio choice is kept apart in one flag shared by all windows of this
 * class, and save and restore bracket an editing session for it. OK ends exec with 1 and Cancel
 * with 0.
 */
#include "QualitySettingWndCtrl.h"

#include "IM_ImageItemCtrl.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "QualitySettingRules.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {

// Outlives the window, so a new one opens with the last choice. The checkbox changes it at once,
// before OK is pressed.
bool g_keepAspectRatio = false; // main thread

QString qualityText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

} // namespace

QualitySettingWndCtrl::QualitySettingWndCtrl(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(qualityText("Quality Setting"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    WidgetHelpers::fillBackground(*this, ThemeColor::backgroundColor());

    auto *grid = new QGridLayout(this);
    const auto label = [this](const char *text, bool tip) {
        auto *l = new QLabel(qualityText(text), this);
        if (tip)
            l->setToolTip(l->text());
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, ThemeColor::color_B1B1B1());
        l->setPalette(palette);
        return l;
    };
    grid->addWidget(label("Resize quality", true), 0, 0);
    m_sldQuality = new QSlider(Qt::Horizontal, this);
    m_sldQuality->setRange(0, 100);
    m_sldQuality->setAccessibleName(qualityText("Resize quality"));
    connect(m_sldQuality, &QSlider::valueChanged, this, [this](int value) { sldChanged(value); });
    grid->addWidget(label("Low", false), 1, 0);
    grid->addWidget(m_sldQuality, 1, 1, 1, 2);
    grid->addWidget(label("Origin", false), 1, 3);
    m_txtQuality = new QLineEdit(this);
    m_txtQuality->setAccessibleName(qualityText("Quality"));
    // QLineEdit reports editingFinished only for input its validator accepts. The range is wider
    // than 0 to 100 so that a value such as 150 gets through and is then corrected by the handler.
    m_txtQuality->setValidator(new QIntValidator(-999, 999, m_txtQuality));
    connect(m_txtQuality, &QLineEdit::editingFinished, this, [this] { qualityTextDidEndEditing(); });
    grid->addWidget(m_txtQuality, 1, 4);

    grid->addWidget(label("Custom size", true), 2, 0);
    m_ckbKeepOriginalSize = new MGCheckButton(qualityText("Keep original size"), this);
    m_ckbKeepOriginalSize->setToolTip(m_ckbKeepOriginalSize->text());
    m_ckbKeepOriginalSize->setTextColor(ThemeColor::color_B1B1B1());
    connect(m_ckbKeepOriginalSize, &QAbstractButton::clicked, this,
            [this] { clickOriginalSize(m_ckbKeepOriginalSize->state() == 1); });
    grid->addWidget(m_ckbKeepOriginalSize, 2, 1, 1, 2);
    grid->addWidget(label("Width(px)", false), 3, 0);
    m_txtWidth = new QLineEdit(this);
    m_txtWidth->setAccessibleName(qualityText("Width(px)"));
    grid->addWidget(m_txtWidth, 3, 1);
    grid->addWidget(label("Height(px)", false), 3, 2);
    m_txtHeight = new QLineEdit(this);
    m_txtHeight->setAccessibleName(qualityText("Height(px)"));
    grid->addWidget(m_txtHeight, 3, 3);
    for (QLineEdit *field : {m_txtWidth, m_txtHeight})
        field->setValidator(new QIntValidator(0, 999999, field));
    connect(m_txtWidth, &QLineEdit::editingFinished, this, [this] { widthTextDidEndEditing(); });
    connect(m_txtHeight, &QLineEdit::editingFinished, this, [this] { heightTextDidEndEditing(); });
    m_ckbKeepAspectRatio = new MGCheckButton(qualityText("Keep Aspect Radio"), this);
    m_ckbKeepAspectRatio->setTextColor(ThemeColor::color_B1B1B1());
    connect(m_ckbKeepAspectRatio, &QAbstractButton::clicked, this,
            [this] { clickAspectRadio(m_ckbKeepAspectRatio->state() == 1); });
    grid->addWidget(m_ckbKeepAspectRatio, 4, 1, 1, 2);

    auto *ok = new MGHoverButton(this);
    ok->setButtonDisplayType(5);
    ok->setTitle(qualityText("Ok"));
    auto *cancel = new MGHoverButton(this);
    cancel->setButtonDisplayType(4);
    cancel->setTitle(qualityText("Cancel"));
    for (MGHoverButton *b : {ok, cancel})
        b->setMinimumSize(80, 26);
    connect(ok, &QAbstractButton::clicked, this, [this] { clickBtnOK(); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { clickBtnCancel(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    grid->addLayout(buttons, 5, 0, 1, 5);
    // The checkbox starts from the shared flag. The flush that follows runs on a map not yet
    // filled, so it shows the default quality and a size of 0 x 0 until setMetadata is called.
    m_ckbKeepAspectRatio->setState(g_keepAspectRatio ? 1 : 0);
    flush(nullptr);
}

// Child widgets are destroyed by the QWidget base, after this class's own members. A handler
// running then would write to a map that is already gone, so the connections are cut first.
QualitySettingWndCtrl::~QualitySettingWndCtrl()
{
    // The fields report the end of editing as they go with the window; nothing is left to edit then.
    for (QObject *control : std::initializer_list<QObject *> {m_txtQuality, m_txtWidth, m_txtHeight, m_sldQuality})
        control->disconnect(this);
}

// Changes only the shared flag; the checkbox of a window already built follows at its next save().
void QualitySettingWndCtrl::setKeepAspectRatio(bool keep)
{
    g_keepAspectRatio = keep;
}

bool QualitySettingWndCtrl::keepAspectRatio()
{
    return g_keepAspectRatio;
}

void QualitySettingWndCtrl::setMetadata(const QVariantMap &options)
{
    m_metadata = options;
    flush(nullptr);
}

// Sets the flag and the checkbox but leaves the output size alone, unlike clickOriginalSize, which
// also writes the reference size.
void QualitySettingWndCtrl::setKeepOriginalSize(bool keep)
{
    m_keepOriginalSize = keep;
    m_ckbKeepOriginalSize->setState(keep ? 1 : 0);
}

// Call before the window is run: it records the flag for restore() and brings the checkbox in
// line, as the flag may have changed since the window was built.
void QualitySettingWndCtrl::save()
{
    m_savedKeepAspectRatio = g_keepAspectRatio;
    m_ckbKeepAspectRatio->setState(g_keepAspectRatio ? 1 : 0);
}

// Puts back the flag recorded by the last save(). The checkbox is not touched, and neither is
// m_metadata.
void QualitySettingWndCtrl::restore()
{
    g_keepAspectRatio = m_savedKeepAspectRatio;
}

// Blocks until the window ends and returns the value given to done(). Escape or closing the window
// counts as a rejection and also gives 0.
int QualitySettingWndCtrl::runModal()
{
    QWidget *main = WidgetHelpers::applicationMainWindow();
    WidgetHelpers::moveWindowToCenter(this, main ? main->frameGeometry() : QRect());
    return exec();
}

// The sender is the control being used, and its own value is left alone so that a slider is not
// moved under the user's hand. Width and height are rewritten whoever calls, which makes a bounded
// value visible. Missing keys read as quality 1.0 and size 0.
void QualitySettingWndCtrl::flush(const QObject *sender)
{
    const double quality = m_metadata.value(IM_ImageItemCtrl::kQualityKey, 1.0).toDouble();
    const int percent = QualitySettingRules::percentForQuality(quality);
    if (sender != m_sldQuality) {
        // Without the blocker, setValue would call sldChanged, and a quality just loaded or typed
        // would be overwritten by the one computed from the slider's whole-number position.
        const QSignalBlocker block(m_sldQuality);
        m_sldQuality->setValue(percent);
    }
    if (sender != m_txtQuality)
        m_txtQuality->setText(QString::number(percent));
    m_txtWidth->setText(QString::number(m_metadata.value(IM_ImageItemCtrl::kPixelWidthKey).toInt()));
    m_txtHeight->setText(QString::number(m_metadata.value(IM_ImageItemCtrl::kPixelHeightKey).toInt()));
}

// Writes only the map; the caller has to flush afterwards for the fields to show it.
void QualitySettingWndCtrl::setOutputSize(int width, int height)
{
    m_metadata[IM_ImageItemCtrl::kPixelWidthKey] = width;
    m_metadata[IM_ImageItemCtrl::kPixelHeightKey] = height;
}

void QualitySettingWndCtrl::sldChanged(int value)
{
    m_metadata[IM_ImageItemCtrl::kQualityKey] = QualitySettingRules::qualityFromSlider(value);
    flush(m_sldQuality);
}

void QualitySettingWndCtrl::qualityTextDidEndEditing()
{
    // toInt gives 0 for text that is not a number, so an emptied field counts as 0 when clickBtnOK
    // calls this directly.
    m_metadata[IM_ImageItemCtrl::kQualityKey] = QualitySettingRules::qualityFromField(m_txtQuality->text().toInt());
    flush(nullptr); // the field shows the value as stored (150 becomes 100)
}

// The typed width is bounded first, and the height is derived from the bounded value, so the pair
// stays matched. With the ratio off, the height comes from the map and not from its field, and so
// remains as last stored.
void QualitySettingWndCtrl::widthTextDidEndEditing()
{
    const int width = QualitySettingRules::boundedWidth(m_txtWidth->text().toInt(), m_reference);
    const int height = keepAspectRatio() ? QualitySettingRules::heightForWidth(width, m_reference)
                                         : m_metadata.value(IM_ImageItemCtrl::kPixelHeightKey).toInt();
    setOutputSize(width, height);
    flush(m_txtWidth);
}

// Mirrors the width handler: here the height leads and the width follows it, or stays as stored.
void QualitySettingWndCtrl::heightTextDidEndEditing()
{
    const int height = QualitySettingRules::boundedHeight(m_txtHeight->text().toInt(), m_reference);
    const int width = keepAspectRatio() ? QualitySettingRules::widthForHeight(height, m_reference)
                                        : m_metadata.value(IM_ImageItemCtrl::kPixelWidthKey).toInt();
    setOutputSize(width, height);
    flush(m_txtHeight);
}

// Turning the ratio on keeps the width and recomputes the height, so the width decides. Turning it
// off leaves both numbers as they are.
void QualitySettingWndCtrl::clickAspectRadio(bool on)
{
    g_keepAspectRatio = on;
    m_ckbKeepAspectRatio->setState(on ? 1 : 0);
    if (on) {
        const int width = m_txtWidth->text().toInt();
        setOutputSize(width, QualitySettingRules::heightForWidth(width, m_reference));
    }
    flush(m_ckbKeepAspectRatio);
}

// Turning this on replaces the output size with the reference size. Turning it off does not bring
// back the size entered before.
void QualitySettingWndCtrl::clickOriginalSize(bool on)
{
    m_keepOriginalSize = on;
    m_ckbKeepOriginalSize->setState(on ? 1 : 0);
    if (on)
        setOutputSize(m_reference.width(), m_reference.height());
    flush(m_ckbKeepOriginalSize);
}

// The handler must run before done(), because the caller may read the metadata as soon as exec
// returns. The slider needs no case here, as it stores its value at every change.
void QualitySettingWndCtrl::clickBtnOK()
{
    // A value being typed counts.
    if (QWidget *focus = focusWidget()) {
        if (focus == m_txtQuality)
            qualityTextDidEndEditing();
        else if (focus == m_txtWidth)
            widthTextDidEndEditing();
        else if (focus == m_txtHeight)
            heightTextDidEndEditing();
    }
    done(1);
}

// Nothing is rolled back here: the edits stay in m_metadata, and the shared ratio flag returns to
// its earlier value only through restore().
void QualitySettingWndCtrl::clickBtnCancel()
{
    done(0);
}
