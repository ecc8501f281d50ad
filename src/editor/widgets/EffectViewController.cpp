/*
 * Drives one page of picture settings and keeps three things in step: its controls, the effect
 * player and a saved copy of the item's effect record. Loading an item takes the copy first and
 * then sets the controls from the record. After that a change by the user goes to the player and
 * raises the changed flag, which the owning window reads to decide whether to ask about saving. On
 * a discard the owner has the copy written back over the record. The handlers do nothing until a
 * player controller that has a player is set.
 */
#include "EffectViewController.h"

#include "CMMenu.h"
#include "CMMenuItem.h"
#include "EditTabDelegates.h"
#include "EditTabParts.h"
#include "IM_EffectPlayer.h"
#include "ImageBrowserView.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "PlayerViewController.h"
#include "WideString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cstring>
#include <utility>

using EditTabParts::localized;

EffectViewController::EffectViewController(QWidget *parent)
    : QWidget(parent)
    , m_newEffectArray(VideoEffectCatalogue::shared())
{
    setAccessibleName(localized("Effect"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);

    auto *left = new QGridLayout;
    const char *names[] = {"Brightness:", "Contrast:", "Saturation:"};
    for (int i = 0; i < 3; ++i) {
        QLabel *name = EditTabParts::label(localized(names[i]), this);
        name->setToolTip(localized(names[i]));
        m_sliders[i] = EditTabParts::slider(-100, 100, 0, localized(names[i]), this);
        m_values[i] = EditTabParts::label(QStringLiteral("0"), this);
        m_values[i]->setMinimumWidth(30);
        // valueChanged also fires when code moves the slider, so code that only wants to display a
        // value has to go through showValue, which blocks the signal.
        connect(m_sliders[i], &QSlider::valueChanged, this, [this, i](int v) { clickSlider(Slider(i), v); });
        left->addWidget(name, i, 0);
        left->addWidget(m_sliders[i], i, 1);
        left->addWidget(m_values[i], i, 2);
    }
    left->addWidget(EditTabParts::label(localized("Deinterlace:"), this), 3, 0);
    m_deinterlace = new MGPullDownButton(this);
    m_deinterlace->setAccessibleName(localized("Deinterlace:"));
    auto *menu = new CMMenu(m_deinterlace);
    const char *styles[] = {"None", "Repeat Odd Field", "Repeat Even Field", "Odd Interpolate", "Even Interpolate"};
    // The tags run from 0 to 4 in menu order, so tag and position are the same number.
    // setDinterlace relies on that: it selects by tag and sends the position to the player.
    for (int i = 0; i < 5; ++i)
        menu->addItemWithTitle(localized(styles[i]), [this](CMMenuItem *chosen) { setDinterlace(chosen->tag()); })
            ->setTag(i);
    m_deinterlace->setCmmenu(menu);
    m_deinterlace->selectItemWithTag(0);
    left->addWidget(m_deinterlace, 3, 1, 1, 2);
    left->addWidget(EditTabParts::label(localized("Enhance:"), this), 4, 0);
    m_enhance = EditTabParts::checkBox(localized("Auto Enhance"), this);
    connect(m_enhance, &QAbstractButton::clicked, this, [this] { clickEnhance(m_enhance->state() == 1); });
    left->addWidget(m_enhance, 4, 1, 1, 2);
    auto *leftColumn = new QVBoxLayout;
    leftColumn->addLayout(left);
    leftColumn->addStretch();
    m_btnReset = EditTabParts::textButton(localized("Reset"), 1, this);
    connect(m_btnReset, &QAbstractButton::clicked, this, &EffectViewController::clickReset);
    leftColumn->addWidget(m_btnReset, 0, Qt::AlignLeft);
    row->addLayout(leftColumn, 1);

    auto *right = new QVBoxLayout;
    m_imageBrowser = new ImageBrowserView(this);
    QStringList thumbnails;
    // The thumbnails keep the catalogue's order, so a row number from the browser is also an index
    // into m_newEffectArray.
    for (const VideoEffectEntry &entry : std::as_const(m_newEffectArray))
        thumbnails.append(entry.thumbnailPath);
    m_imageBrowser->setThumbnails(thumbnails);
    connect(m_imageBrowser, &ImageBrowserView::changeEffectIndex, this, &EffectViewController::changeEffectIndex);
    right->addWidget(m_imageBrowser, 1);
    m_btnApply = EditTabParts::textButton(localized("Apply to All"), 1, this);
    connect(m_btnApply, &QAbstractButton::clicked, this, &EffectViewController::clickApplyEffectToAllBtn);
    right->addWidget(m_btnApply, 0, Qt::AlignRight);
    row->addLayout(right, 1);
}

EffectViewController::~EffectViewController() = default;

// A non-null result also proves that the controller is set. Handlers that test item() first can
// therefore use m_playerViewCtrl without a test of its own.
IM_MediaItemPtr EffectViewController::item() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

void EffectViewController::showValue(Slider which, int value)
{
    // Without the blocker setValue would come back through clickSlider, and merely loading an item
    // would send values to the player and mark the page as changed.
    const QSignalBlocker quiet(m_sliders[which]);
    m_sliders[which]->setValue(value);
    m_values[which]->setText(QString::number(value));
}

// With no item the earlier copy and flag stay as they were. Otherwise the copy is taken before any
// control moves, and the flag is cleared at the end.
void EffectViewController::initEffectFromMediaItem()
{
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    const tagEffectData &e = shown->effect();
    m_pEffectData = e;
    const QString guid = WCharToString(e.filterGuid);
    // A filter that is not in the catalogue falls back to entry 0. If the GUID matches the third
    // entry, the loop stops with index 2.
    int index = 0;
    for (int i = 0; i < m_newEffectArray.size(); ++i) {
        if (m_newEffectArray.at(i).guid == guid) {
            index = i;
            break;
        }
    }
    m_imageBrowser->selectIndexQuietly(m_newEffectArray.isEmpty() ? -1 : index);
    m_deinterlace->selectItemWithTag(e.deinterlace);
    m_enhance->setState(e.enhance != 0 ? 1 : 0);
    showValue(Brightness, e.brightness);
    showValue(Contrast, e.contrast);
    showValue(Saturation, e.saturation);
    m_changed = false;
}

// Writes the saved bytes straight into the item's record, not through the player, and leaves the
// controls as they are. The copy is used up, so a second call changes no record until another item
// has been loaded.
void EffectViewController::resetEffectToMediaItem()
{
    const IM_MediaItemPtr shown = item();
    // A byte copy is valid as long as tagEffectData stays trivially copyable; a QString or similar
    // member would break it.
    if (m_pEffectData && shown)
        std::memcpy(&shown->effect(), &*m_pEffectData, sizeof(tagEffectData));
    m_pEffectData.reset();
    m_changed = false;
}

void EffectViewController::clickSlider(Slider which, int value)
{
    if (!item() || !m_playerViewCtrl->effectPlayer())
        return;
    IM_EffectPlayer *player = m_playerViewCtrl->effectPlayer();
    switch (which) {
    case Brightness:
        player->setBrightness(value);
        break;
    case Contrast:
        player->setContrast(value);
        break;
    case Saturation:
        player->setSaturation(value);
        break;
    }
    // When the slider itself sent the value this just updates the number beside it; a direct
    // caller gets the slider moved as well.
    showValue(which, value);
    m_changed = true;
}

void EffectViewController::setDinterlace(int style)
{
    if (!m_playerViewCtrl || !m_playerViewCtrl->effectPlayer())
        return;
    m_deinterlace->selectItemWithTag(style);
    m_playerViewCtrl->effectPlayer()->setDeintelaceStyle(m_deinterlace->indexOfSelectedItem());
    m_changed = true;
}

void EffectViewController::clickEnhance(bool on)
{
    if (!m_playerViewCtrl || !m_playerViewCtrl->effectPlayer())
        return;
    m_enhance->setState(on ? 1 : 0);
    m_playerViewCtrl->effectPlayer()->setVideoEnchance(on);
    m_changed = true;
}

void EffectViewController::changeEffectIndex(int index)
{
    // The bounds test comes before at(), which requires a valid index. With an empty catalogue
    // every index is refused here.
    if (!item() || !m_playerViewCtrl->effectPlayer() || index < 0 || index >= m_newEffectArray.size())
        return;
    m_playerViewCtrl->effectPlayer()->setVideoEffectGUID(m_newEffectArray.at(index).guid);
    // The selection moves only if the caller's index differs from the browser's current row.
    if (m_imageBrowser->currentRow() != index)
        m_imageBrowser->selectIndexQuietly(index);
    m_changed = true;
}

// Goes to the first catalogue entry and to zero values, not back to the saved copy, so a reset is
// itself a change that can be discarded later.
void EffectViewController::clickReset()
{
    if (!item() || !m_playerViewCtrl->effectPlayer())
        return;
    IM_EffectPlayer *player = m_playerViewCtrl->effectPlayer();
    player->setVideoEffectGUID(m_newEffectArray.isEmpty() ? QString() : m_newEffectArray.first().guid);
    m_imageBrowser->selectIndexQuietly(m_newEffectArray.isEmpty() ? -1 : 0);
    player->setBrightness(0);
    player->setContrast(0);
    player->setSaturation(0);
    for (Slider s : {Brightness, Contrast, Saturation})
        showValue(s, 0);
    player->setDeintelaceStyle(0);
    m_deinterlace->selectItemWithTag(0);
    m_changed = true;
}

// Hands two steps to applyToOtherItems: one copies the settings from a source item to a target,
// the other reports an altered item to the delegate, which puts it on its list of changed items.
void EffectViewController::clickApplyEffectToAllBtn()
{
    if (!m_playerViewCtrl || !m_playerViewCtrl->effectPlayer())
        return;
    EditTabParts::applyToOtherItems(
        m_playerViewCtrl, localized("Are you sure you want to apply the selected effect to all the files?"), this,
        [](const IM_MediaItem &source, IM_MediaItem &target) {
            // Everything but the volume, which belongs to the Audio tab.
            const tagEffectData &from = source.effect();
            tagEffectData &to = target.effect();
            // Copying the whole record at once, as the discard path does, would overwrite the
            // target's volume too.
            to.reserved = from.reserved;
            std::memcpy(to.filterGuid, from.filterGuid, sizeof(to.filterGuid));
            to.enhance = from.enhance;
            to.brightness = from.brightness;
            to.contrast = from.contrast;
            to.saturation = from.saturation;
            to.deinterlace = from.deinterlace;
        },
        [this](const IM_MediaItemPtr &changed) {
            if (m_delegate)
                m_delegate->applyEffectToMediaItem(changed);
        });
}
