/*
 * Builds a fixed-size dialog with two labelled pop-ups and keeps its background and labels in the
 * theme's colours. The constructor does all the set-up: it fills the pop-ups from the lists of
 * EncSettingSheetModel, lays them out, then applies the theme and listens for changes. runModal
 * only places and shows the finished window.
 */
#include "ProfileLevelWndCtl.h"

#include "CMMenu.h"
#include "EncSettingSheetModel.h"
#include "Localizer.h"
#include "MGPullDownButton.h"
#include "SheetLook.h"
#include "SheetPlacement.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// The text of each pair is looked up through Localizer, while its number becomes the item's tag,
// so a choice reads as the same number in each language.
MGPullDownButton *tagPopUp(QWidget *parent, const QList<QPair<QString, int>> &items, const QString &name)
{
    auto *button = new MGPullDownButton(parent);
    auto *menu = new CMMenu(button);
    for (const auto &[title, tag] : items)
        menu->addItemWithTitle(Localizer::string(title))->setTag(tag);
    button->setCmmenu(menu);
    button->setAccessibleName(name);
    button->setFixedSize(160, 24);
    SheetLook::skinPullDown(*button);
    return button;
}

} // namespace

ProfileLevelWndCtl::ProfileLevelWndCtl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    m_profileLabel = new QLabel(Localizer::string(QStringLiteral("Profile:")), this);
    m_levelLabel = new QLabel(Localizer::string(QStringLiteral("Level:")), this);
    // The translated label text also names the pop-up for screen readers, so the labels have to be
    // made first.
    m_profile = tagPopUp(this, EncSettingSheetModel::profileItems(), m_profileLabel->text());
    m_level = tagPopUp(this, EncSettingSheetModel::levelItems(), m_levelLabel->text());

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(30, 24, 30, 24);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    grid->addWidget(m_profileLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_profile, 0, 1);
    grid->addWidget(m_levelLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_level, 1, 1);
    // Margins (60), spacing (10) and pop-up (160) leave 70 of the 300 for the label column.
    setFixedSize(300, 120);

    applyTheme();
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
}

void ProfileLevelWndCtl::applyTheme()
{
    WidgetHelpers::fillBackground(*this, ThemeColor::windowBackgroundColor());
    for (QLabel *label : {m_profileLabel, m_levelLabel})
        SheetLook::colourLabel(*label, ThemeColor::color_B1B1B1());
}

void ProfileLevelWndCtl::runModal(QWidget *parent)
{
    SheetPlacement::showModalOver(*this, parent);
}
