#include "SubtitleViewController.h"

#include "CMMenu.h"
#include "CMMenuItem.h"
#include "EditTabDelegates.h"
#include "EditTabParts.h"
#include "IM_EffectPlayer.h"
#include "IM_Logger.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "PlayerViewController.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using EditTabParts::tr;

SubtitleViewController::SubtitleViewController(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(tr("Subtitle"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    auto *choice = new QHBoxLayout;
    choice->addWidget(EditTabParts::label(tr("Subtitle:"), this));
    m_popBtnSubtitle = new MGPullDownButton(this);
    m_popBtnSubtitle->setAccessibleName(tr("Subtitle:"));
    m_popBtnSubtitle->setMinimumWidth(200);
    m_choiceMenu = new CMMenu(m_popBtnSubtitle);
    m_popBtnSubtitle->setCmmenu(m_choiceMenu);
    choice->addWidget(m_popBtnSubtitle, 1);
    m_btnAdd = EditTabParts::textButton(tr("Add"), 3, this);
    connect(m_btnAdd, &QAbstractButton::clicked, this, &SubtitleViewController::clickAddSubtitle);
    choice->addWidget(m_btnAdd);
    column->addLayout(choice);
    column->addWidget(EditTabParts::splitLine(this));

    auto *grid = new QGridLayout;
    grid->addWidget(EditTabParts::label(tr("Font:"), this), 0, 0);
    m_editFont = new QLineEdit(this);
    m_editFont->setReadOnly(true);
    m_editFont->setAccessibleName(tr("Font:"));
    grid->addWidget(m_editFont, 0, 1);
    m_btnFont = EditTabParts::textButton(tr("Font"), 1, this);
    connect(m_btnFont, &QAbstractButton::clicked, this, &SubtitleViewController::clickFontBtn);
    grid->addWidget(m_btnFont, 0, 2);
    grid->addWidget(EditTabParts::label(tr("Font Style:"), this), 0, 3);
    m_fontStyle = EditTabParts::label(QString(), this);
    grid->addWidget(m_fontStyle, 0, 4);

    grid->addWidget(EditTabParts::label(tr("Font Size:"), this), 1, 0);
    m_editFontSize = new QLineEdit(this);
    m_editFontSize->setAccessibleName(tr("Font Size:"));
    // Digits only: anything else is refused as it is typed.
    m_editFontSize->setValidator(new QIntValidator(0, 9999, m_editFontSize));
    connect(m_editFontSize, &QLineEdit::textEdited, this, &SubtitleViewController::sizeFieldEdited);
    connect(m_editFontSize, &QLineEdit::editingFinished, this, &SubtitleViewController::sizeFieldEditingFinished);
    grid->addWidget(m_editFontSize, 1, 1);
    auto *steps = new QHBoxLayout;
    m_btnIncSize = EditTabParts::textButton(QStringLiteral("+"), 1, this);
    m_btnRedSize = EditTabParts::textButton(QStringLiteral("-"), 1, this);
    m_btnIncSize->setAccessibleName(tr("Larger"));
    m_btnRedSize->setAccessibleName(tr("Smaller"));
    for (MGHoverButton *b : {m_btnIncSize, m_btnRedSize})
        b->setMinimumSize(28, 28);
    connect(m_btnIncSize, &QAbstractButton::clicked, this, [this] { clickSizeStep(1); });
    connect(m_btnRedSize, &QAbstractButton::clicked, this, [this] { clickSizeStep(-1); });
    steps->addWidget(m_btnIncSize);
    steps->addWidget(m_btnRedSize);
    grid->addLayout(steps, 1, 2);
    grid->addWidget(EditTabParts::label(tr("Font Color:"), this), 1, 3);
    m_btnColor = EditTabParts::textButton(tr("Color"), 1, this);
    connect(m_btnColor, &QAbstractButton::clicked, this, &SubtitleViewController::clickColorBtn);
    grid->addWidget(m_btnColor, 1, 4);

    m_tranLabel = EditTabParts::label(QString(), this);
    m_sldTran = EditTabParts::slider(0, 100, 0, tr("Transparency:"), this);
    connect(m_sldTran, &QSlider::valueChanged, this, &SubtitleViewController::clickTransparencySlider);
    grid->addWidget(m_tranLabel, 2, 0);
    grid->addWidget(m_sldTran, 2, 1, 1, 4);
    m_posLabel = EditTabParts::label(QString(), this);
    m_sldPos = EditTabParts::slider(0, 100, 100, tr("Position:"), this);
    connect(m_sldPos, &QSlider::valueChanged, this, &SubtitleViewController::clickPositionSlider);
    grid->addWidget(m_posLabel, 3, 0);
    grid->addWidget(m_sldPos, 3, 1, 1, 4);
    column->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    const char *positions[] = {"Top", "Middle", "Bottom"};
    for (int i = 0; i < 3; ++i) {
        m_posButtons[i] = EditTabParts::textButton(tr(positions[i]), 1, this);
        m_posButtons[i]->setCheckable(true);
        connect(m_posButtons[i], &QAbstractButton::clicked, this, [this, i] { clickBtnPostion(Position(i)); });
        bottom->addWidget(m_posButtons[i]);
    }
    bottom->addStretch();
    m_btnReset = EditTabParts::textButton(tr("Reset"), 1, this);
    connect(m_btnReset, &QAbstractButton::clicked, this, &SubtitleViewController::clickReset);
    bottom->addWidget(m_btnReset);
    column->addStretch();
    column->addLayout(bottom);
}

SubtitleViewController::~SubtitleViewController() = default;

IM_MediaItemPtr SubtitleViewController::item() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

QStringList SubtitleViewController::choiceTitles() const
{
    QStringList titles {tr("No Subtitle")};
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return titles;
    for (const QString &path : shown->externalSubtitlePathArray())
        titles.append(QFileInfo(path).completeBaseName());
    titles.append(shown->subtitleDescriptions());
    return titles;
}

void SubtitleViewController::rebuildChoices()
{
    const IM_MediaItemPtr shown = item();
    const QStringList titles = choiceTitles();
    auto *menu = new CMMenu(m_popBtnSubtitle);
    for (int i = 0; i < titles.size(); ++i)
        menu->addItemWithTitle(titles.at(i), [this](CMMenuItem *chosen) { selectChoice(chosen->tag()); })->setTag(i);
    m_popBtnSubtitle->setCmmenu(menu);
    if (m_choiceMenu)
        m_choiceMenu->deleteLater();
    m_choiceMenu = menu;
    int selected = 0;
    if (shown) {
        const int files = shown->externalSubtitlePathArray().size();
        if (shown->useExternalSubtitle() && shown->externalSubtitlePathIndexInArray() >= 0)
            selected = 1 + shown->externalSubtitlePathIndexInArray();
        else if (shown->indexOfSelectedSubtitle() >= 0)
            selected = 1 + files + shown->indexOfSelectedSubtitle();
    }
    m_popBtnSubtitle->selectItemWithTag(selected);
}

void SubtitleViewController::initExternalSubtitleFromMediaItem()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    m_backupItem = shown;
    m_pExterSubtitle = std::make_unique<tagExternalSubtitle>(shown->externalSubtitle());
    m_selectedSubtitleBackup = shown->indexOfSelectedSubtitle();
    m_noSubtitleBackup = shown->value(QStringLiteral("isNoSubtitleKey"));
    resetSubtitleFont();
    rebuildChoices();
    m_changed = false;
}

void SubtitleViewController::resetExternalSubtitleToMediaItem()
{
    const IM_MediaItemPtr shown = item();
    if (m_pExterSubtitle && shown && shown == m_backupItem) {
        std::memcpy(&shown->externalSubtitle(), m_pExterSubtitle.get(), sizeof(tagExternalSubtitle));
        shown->setIndexOfSelectedSubtitle(m_selectedSubtitleBackup);
        shown->setValue(QStringLiteral("isNoSubtitleKey"), m_noSubtitleBackup);
    }
    m_pExterSubtitle.reset();
    m_backupItem.reset();
    m_changed = false;
}

void SubtitleViewController::resetSubtitleFont()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    m_editFont->setText(shown->externalSubtitleFontName());
    m_editFontSize->setText(QString::number(shown->externalSubtitleFontSize()));
    const int style = shown->externalSubtitleFontStyle();
    m_fontStyle->setText(style == 1 ? tr("Bold") : style == 2 ? tr("Italic") : tr("Regular"));
    const RGBCOLOR c = shown->externalSubtitleColor();
    m_color = c.alpha == 0 && c.red == 0 && c.green == 0 && c.blue == 0 ? QColor(47, 43, 44)
                                                                        : QColor(c.red, c.green, c.blue, c.alpha);
    const QSignalBlocker quietPos(m_sldPos);
    const QSignalBlocker quietTran(m_sldTran);
    const int pos = int(shown->externalSubtitleVerticalPosPercent()); // the record keeps percent
    m_sldPos->setValue(pos);
    m_posLabel->setText(QStringLiteral("%1 %2/%3").arg(tr("Position:")).arg(pos).arg(m_sldPos->maximum()));
    const int tran = int(shown->externalSubtitleTrans() * 100);
    m_sldTran->setValue(tran);
    m_tranLabel->setText(QStringLiteral("%1 %2/%3").arg(tr("Transparency:")).arg(tran).arg(m_sldTran->maximum()));
}

void SubtitleViewController::selectChoice(int index)
{
    const IM_MediaItemPtr shown = item();
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!shown || !player)
        return;
    const double at = player->trimsPlayMode() ? player->virtualProgressTime() : player->realProgressTime();
    const int files = shown->externalSubtitlePathArray().size();
    if (index <= 0) {
        shown->setValue(QStringLiteral("isNoSubtitleKey"), true);
        shown->setIndexOfSelectedSubtitle(-1);
        player->setExternalSubtitleIndex(-1);
        player->setInternalSubtitleIndex(-1);
        shown->setUseExternalSubtitle(false);
    } else if (index <= files) {
        shown->setValue(QStringLiteral("isNoSubtitleKey"), QVariant());
        shown->setIndexOfSelectedSubtitle(-1);
        player->setExternalSubtitleIndex(index - 1);
    } else {
        shown->setValue(QStringLiteral("isNoSubtitleKey"), QVariant());
        player->setInternalSubtitleIndex(index - 1 - files);
        shown->setIndexOfSelectedSubtitle(index - 1 - files);
    }
    m_popBtnSubtitle->selectItemWithTag(index);
    if (player->trimsPlayMode())
        player->seekVirtualPlayTime(at);
    else
        player->seekRealPlayTime(at);
    resetSubtitleFont();
    m_changed = true;
}

bool SubtitleViewController::addExternalSubtitle(const QString &path)
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return false;
    const int before = shown->externalSubtitlePathArray().indexOf(path);
    if (before < 0 && !shown->loadExternalSubtitle(path))
        return false;
    const int index = shown->externalSubtitlePathArray().indexOf(path);
    rebuildChoices();
    selectChoice(1 + index);
    return true;
}

void SubtitleViewController::clickAddSubtitle()
{
    QStringList patterns;
    for (const QString &ext : IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions())
        patterns.append(QStringLiteral("*.") + ext);
    auto *chooser
        = new QFileDialog(window(), QString(), QString(),
                          tr("Subtitle") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, [this](const QString &path) { addExternalSubtitle(path); });
    chooser->open();
}

void SubtitleViewController::applyFontSize(int size)
{
    m_editFontSize->setText(QString::number(size));
    if (m_playerViewCtrl && m_playerViewCtrl->effectPlayer())
        m_playerViewCtrl->effectPlayer()->setExternalSubtitleFontSize(size);
}

void SubtitleViewController::clickSizeStep(int step)
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    const int size = shown->externalSubtitleFontSize();
    if (step > 0 && size < kMaxFontSize)
        applyFontSize(size + 1);
    else if (step < 0 && size > kMinFontSize)
        applyFontSize(size - 1);
    m_changed = true;
}

void SubtitleViewController::sizeFieldEdited()
{
    if (!item())
        return;
    const int size = m_editFontSize->text().toInt();
    if (size >= kMinFontSize) {
        applyFontSize(std::min(size, kMaxFontSize));
        m_changed = true;
    }
}

void SubtitleViewController::sizeFieldEditingFinished()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    const int size = m_editFontSize->text().toInt();
    if (size < kMinFontSize || size > kMaxFontSize) {
        m_editFontSize->setText(QString::number(shown->externalSubtitleFontSize()));
        return;
    }
    if (size != shown->externalSubtitleFontSize()) {
        applyFontSize(size);
        m_changed = true;
    }
}

void SubtitleViewController::clickFontBtn()
{
    const IM_MediaItemPtr shown = item();
    if (!shown || !m_delegate)
        return;
    QFont font(shown->externalSubtitleFontName());
    if (shown->externalSubtitleFontSize() > 0)
        font.setPointSize(shown->externalSubtitleFontSize());
    m_delegate->showFontPanelWithFont(font, m_color);
}

void SubtitleViewController::changeFont(const QFont &font)
{
    const IM_MediaItemPtr shown = item();
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!shown || !player)
        return;
    if (font.family().isEmpty()) {
        IM_Logger::error(QStringLiteral("%1 convertFont is nil, src select font:%2")
                             .arg(QLatin1String(Q_FUNC_INFO), font.toString()));
        return;
    }
    const int size = std::min(int(font.pointSizeF()), kMaxFontSize);
    player->setExternalSubtitleFont(font.family());
    if (size > 0)
        player->setExternalSubtitleFontSize(size);
    m_editFont->setText(shown->externalSubtitleFontName());
    m_editFontSize->setText(QString::number(shown->externalSubtitleFontSize()));
    m_fontStyle->setText(font.bold() ? tr("Bold") : font.italic() ? tr("Italic") : tr("Regular"));
    m_changed = true;
}

void SubtitleViewController::clickColorBtn()
{
    auto *panel = new QColorDialog(m_color, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &QColorDialog::currentColorChanged, this, &SubtitleViewController::changeColor);
    panel->open();
}

void SubtitleViewController::changeColor(const QColor &color)
{
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!player || !color.isValid())
        return;
    m_color = color;
    player->setExternalSubtitleFontColor(EditTabParts::rgbColor(color));
    m_changed = true;
}

void SubtitleViewController::clickTransparencySlider(int value)
{
    m_tranLabel->setText(QStringLiteral("%1 %2/%3").arg(tr("Transparency:")).arg(value).arg(m_sldTran->maximum()));
    if (m_playerViewCtrl && m_playerViewCtrl->effectPlayer())
        m_playerViewCtrl->effectPlayer()->setExternalSubtitleTrans(value);
    m_changed = true;
}

void SubtitleViewController::clickPositionSlider(int value)
{
    m_posLabel->setText(QStringLiteral("%1 %2/%3").arg(tr("Position:")).arg(value).arg(m_sldPos->maximum()));
    if (m_playerViewCtrl && m_playerViewCtrl->effectPlayer())
        m_playerViewCtrl->effectPlayer()->setExternalSubtitleVerticalPositionPercent(value / 100.0);
    m_changed = true;
}

void SubtitleViewController::clickBtnPostion(Position position)
{
    for (int i = 0; i < 3; ++i)
        m_posButtons[i]->setChecked(i == position);
    const int value = position == Top ? 0 : position == Middle ? 50 : 100;
    {
        const QSignalBlocker quiet(m_sldPos);
        m_sldPos->setValue(value);
    }
    clickPositionSlider(value);
}

void SubtitleViewController::clickReset()
{
    const IM_MediaItemPtr shown = item();
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!shown || !player)
        return;
    selectChoice(0);
    {
        const QSignalBlocker quiet(m_sldTran);
        m_sldTran->setValue(0);
    }
    clickTransparencySlider(0);
    {
        const QSignalBlocker quiet(m_sldPos);
        m_sldPos->setValue(100);
    }
    m_posLabel->setText(QStringLiteral("%1 %2/%3").arg(tr("Position:")).arg(100).arg(m_sldPos->maximum()));
    player->resetExternelSubtitleYPosition();
    m_changed = true;
}
