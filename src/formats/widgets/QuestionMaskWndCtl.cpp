/*
 * Builds a fixed-size dialog with two bold questions, each above its answer, and keeps it in the
 * theme's colours. The constructor makes the four labels through one local function, stacks them
 * in a column and registers applyTheme for theme changes. runModal then shows the window without
 * waiting for it to close.
 */
#include "QuestionMaskWndCtl.h"

#include "Localizer.h"
#include "SheetLook.h"
#include "SheetPlacement.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

QuestionMaskWndCtl::QuestionMaskWndCtl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Bold is set before the glyph test, so the test asks about the font the label is given.
    const auto text = [this](const char *english, bool heading) {
        const QString localized = Localizer::string(QString::fromUtf8(english));
        auto *label = new QLabel(this);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setBold(heading);
        label->setFont(font);
        // The questions end in a full-width question mark, which many Latin fonts lack: where the
        // font has no glyph for it the plain one is shown instead of an empty box. Screen readers
        // get the text itself.
        QString shown = localized;
        // A translation without U+FF1F passes through unchanged.
        if (!QFontMetrics(font).inFontUcs4(0xFF1F))
            shown.replace(QChar(0xFF1F), QLatin1Char('?'));
        label->setText(shown);
        label->setAccessibleName(localized);
        return label;
    };
    m_questionSmartFit = text("What's Smart Fit\uFF1F", true);
    // The two trailing spaces are part of the text handed to Localizer as the key.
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
    // Takes up the spare height, so short translations stay together at the top; long ones wrap
    // within 372 points (420 less the margins).
    column->addStretch(1);
    setFixedSize(420, 200);

    applyTheme();
    // The callback captures this, so its token is a member and goes with the window.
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
