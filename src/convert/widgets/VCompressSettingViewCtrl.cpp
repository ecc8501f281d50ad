#include "VCompressSettingViewCtrl.h"

#include "DecimalOnlyFormatter.h"
#include "DialogLook.h"
#include "Localizer.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <utility>

VCompressSettingViewCtrl::VCompressSettingViewCtrl(int style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    auto caption = [&](const char *english, int row) {
        auto *label = new QLabel(Localizer::string(QString::fromLatin1(english)), this);
        m_captions << label;
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };

    caption("File size:", 0);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, 100);
    m_slider->setAccessibleName(Localizer::string(QStringLiteral("Size slider")));
    m_sizeField = new QLineEdit(this);
    m_sizeField->setValidator(new DecimalOnlyFormatter(m_sizeField));
    m_sizeField->setFixedWidth(72);
    m_sizeField->setAccessibleName(Localizer::string(QStringLiteral("File size")));
    m_sizeField->setAlignment(Qt::AlignRight);
    m_unit = new QLabel(this);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_slider, 1);
    sizeRow->addWidget(m_sizeField);
    sizeRow->addWidget(m_unit);
    grid->addLayout(sizeRow, 0, 1);

    caption("Quality:", 1);
    m_quality = new QLabel(this);
    grid->addWidget(m_quality, 1, 1);

    caption("Resolution:", 2);
    m_resolution = new QComboBox(this);
    m_resolution->setAccessibleName(Localizer::string(QStringLiteral("Resolution")));
    grid->addWidget(m_resolution, 2, 1, Qt::AlignLeft);

    caption("BitRate:", 3);
    m_bitRate = new QLabel(this);
    grid->addWidget(m_bitRate, 3, 1);

    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_flushing)
            return;
        m_model.setSliderValue(value);
        flush(m_slider);
    });
    connect(m_sizeField, &QLineEdit::editingFinished, this, &VCompressSettingViewCtrl::endEditing);
    connect(m_resolution, &QComboBox::activated, this, [this](int index) {
        m_model.selectResolution(m_resolution->itemText(index));
        flush(m_resolution);
    });

    applyTheme();
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
    flush();
}

void VCompressSettingViewCtrl::applyTheme()
{
    const QString text = DialogLook::textColorCss(ThemeColor::color_B1B1B1());
    for (QLabel *label : std::as_const(m_captions))
        label->setStyleSheet(text);
    for (QLabel *label : {m_unit, m_quality, m_bitRate})
        label->setStyleSheet(text);
    update();
}

void VCompressSettingViewCtrl::setMediaItem(IM_MediaItemPtr item)
{
    m_model.setMediaItem(std::move(item));
    flush();
}

void VCompressSettingViewCtrl::setCompressParam(const QVariantMap &param)
{
    m_model.setCompressParam(param);
    flush();
}

void VCompressSettingViewCtrl::resetAll()
{
    m_model.resetAll();
    flush();
}

void VCompressSettingViewCtrl::endEditing()
{
    // Only what the user typed: the field's own text is the size rounded to one decimal, and taking
    // it back would move the size away from where the slider put it.
    if (m_flushing || !m_sizeField->isModified())
        return;
    m_sizeField->setModified(false);
    const auto taken = m_model.setTypedSize(m_sizeField->text());
    // A bounded or refused size puts the size in force back into the field.
    flush(taken == VCompressSettingModel::SizeEdit::Taken ? m_sizeField : nullptr);
}

void VCompressSettingViewCtrl::flush(const QWidget *leave)
{
    m_flushing = true;
    if (leave != m_slider)
        m_slider->setValue(m_model.sliderValue());
    if (leave != m_sizeField)
        m_sizeField->setText(m_model.sizeText());
    m_unit->setText(m_model.unitText());
    if (leave != m_resolution) {
        const QSignalBlocker block(m_resolution);
        m_resolution->clear();
        m_resolution->addItems(m_model.resolutionTitles());
        m_resolution->setCurrentIndex(m_model.resolutionTitles().indexOf(m_model.resolutionTitle()));
    }
    m_bitRate->setText(QStringLiteral("%1kbps").arg(m_model.bitRate()));
    m_quality->setText(Localizer::string(m_model.qualityString()));
    m_flushing = false;
}
