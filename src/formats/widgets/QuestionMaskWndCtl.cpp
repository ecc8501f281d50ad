#include "QuestionMaskWndCtl.h"

#include "Localizer.h"
#include "SheetLook.h"
#include "SheetPlacement.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

#include <QLabel>
#include <QVBoxLayout>

QuestionMaskWndCtl::QuestionMaskWndCtl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    const auto text = [this](const char *english, bool heading) {
        auto *label = new QLabel(Localizer::string(QString::fromUtf8(english)), this);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setBold(heading);
        label->setFont(font);
        return label;
    };
    m_questionSmartFit = text("What's Smart Fit\uFF1F", true);
    m_keySmartFit
        = text("Intelligently recognizes the input video's settings and preserves original quality.  ", false);
    m_questionCustom = text("What's Create Custom\uFF1F", true);
    m_keyCustom = text("Save an often-used format's settings to use next time without adjusting.", false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(6);
    column->addWidget(m_questionSmartFit);
    column->addWidget(m_keySmartFit);
    column->addSpacing(14);
    column->addWidget(m_questionCustom);
    column->addWidget(m_keyCustom);
    column->addStretch(1);
    setFixedSize(420, 200);

    applyTheme();
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
}

void QuestionMaskWndCtl::applyTheme()
{
    WidgetHelpers::fillBackground(*this, ThemeColor::windowBackgroundColor());
    for (QLabel *label : {m_questionSmartFit, m_keySmartFit, m_questionCustom, m_keyCustom})
        SheetLook::colourLabel(*label, ThemeColor::color_B1B1B1());
}

void QuestionMaskWndCtl::runModal(QWidget *parent)
{
    SheetPlacement::showModalOver(*this, parent);
}
