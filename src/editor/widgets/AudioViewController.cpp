/*
 * Edits the sound of the item shown by the preview's controller: its volume and an MP3 that can
 * replace its own audio. The volume goes to the item and the player as the slider moves, while a
 * replacement is only played until exitAudioParam(true) writes it to the item's MediaInfo.
 * initAudioParam has to run first for a shown item, since it fills the controls and remembers the
 * choice that resetAudioToMediaItem puts back. A load runs from loadAudioFile to
 * playerDidLoadFile; one flag tells that it is running, another that its report is to be ignored.
 */
#include "AudioViewController.h"

#include "EditTabDelegates.h"
#include "EditTabParts.h"
#include "IM_EffectPlayer.h"
#include "IM_Logger.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "PlayerViewController.h"
#include "UserDefaults.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

using EditTabParts::localized;

AudioViewController::AudioViewController(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(localized("Audio"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    auto *volume = new QHBoxLayout;
    m_txtVolume = EditTabParts::label(QString(), this);
    m_txtVolume->setMinimumWidth(90);
    m_sldVolume = EditTabParts::slider(0, 200, 100, localized("Volume:"), this);
    connect(m_sldVolume, &QSlider::valueChanged, this, &AudioViewController::clickVolumeSlider);
    volume->addWidget(m_txtVolume);
    volume->addWidget(m_sldVolume, 1);
    column->addLayout(volume);
    // The slider gets its starting value before anything is connected to it, so the label has to
    // be set by hand.
    setVolumeValue(100);
    column->addWidget(EditTabParts::splitLine(this));

    m_audioCheckBtn = EditTabParts::checkBox(localized("Replace the Original audio"), this);
    connect(m_audioCheckBtn, &QAbstractButton::clicked, this,
            [this] { clickCheckAudio(m_audioCheckBtn->state() == 1); });
    column->addWidget(m_audioCheckBtn);
    auto *choose = new QHBoxLayout;
    choose->addWidget(EditTabParts::label(localized("Choose audio:"), this));
    m_audioFilePath = new QLineEdit(this);
    m_audioFilePath->setReadOnly(true);
    m_audioFilePath->setAccessibleName(localized("Choose audio:"));
    choose->addWidget(m_audioFilePath, 1);
    m_audioFileChooseBtn = EditTabParts::sliceButton("Slice-picture-182_", "Slice-picture-184_", "Slice-picture-186_",
                                                     localized("Load"), this);
    connect(m_audioFileChooseBtn, &QAbstractButton::clicked, this, &AudioViewController::clickChooseAudio);
    choose->addWidget(m_audioFileChooseBtn);
    column->addLayout(choose);
    column->addStretch();
    m_btnApplyToAll = EditTabParts::textButton(localized("Apply to All"), 1, this);
    connect(m_btnApplyToAll, &QAbstractButton::clicked, this, &AudioViewController::clickApplyToAllBtn);
    column->addWidget(m_btnApplyToAll, 0, Qt::AlignRight);
}

AudioViewController::~AudioViewController() = default;

IM_MediaItemPtr AudioViewController::item() const
{
    return m_playerViewCtrl ? m_playerViewCtrl->mediaItem() : nullptr;
}

void AudioViewController::setVolumeValue(int value)
{
    m_txtVolume->setText(QStringLiteral("%1 %2").arg(localized("Volume:")).arg(value));
}

void AudioViewController::initAudioParam()
{
    m_bAsyncPlay = false;
    m_bAsyncStop = false;
    const IM_MediaItemPtr shown = item();
    if (!shown)
        return;
    const MediaInfo &info = shown->mediaInfo();
    // The backup is the item itself plus two of its values, not a copy, so a reset writes back
    // into the same item.
    m_backupItem = shown;
    m_keepOriginalBackup = info.keepOriginalAudio;
    m_replacementBackup = info.replacementAudioPath();
    {
        // Without the blocker, setValue could run clickVolumeSlider and send the volume to the
        // player as if the user had moved the slider.
        const QSignalBlocker quiet(m_sldVolume);
        m_sldVolume->setValue(shown->effect().volume);
    }
    setVolumeValue(shown->effect().volume);
    m_audioCheckBtn->setState(info.keepOriginalAudio ? 0 : 1);
    m_audioFileChooseBtn->setEnabled(!info.keepOriginalAudio);
    const QString path = info.replacementAudioPath();
    if (!path.isEmpty()) {
        m_audioFilePath->setText(path);
        if (!info.keepOriginalAudio)
            loadAudioFile(path);
    } else {
        m_audioFilePath->clear();
    }
    m_changed = false;
}

void AudioViewController::loadAudioFile(const QString &path)
{
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (!player)
        return;
    // Clearing the stop mark lets the report of this load through after an earlier exit. The
    // button is disabled until that report; when the player refuses the file, it keeps its state.
    m_bAsyncStop = false;
    if (player->changedAudioFile(path)) {
        player->setLoadDelegate(this);
        m_audioFileChooseBtn->setEnabled(false);
        m_bAsyncPlay = true;
    }
}

void AudioViewController::playerDidLoadFile(IM_EffectPlayer &player, const QString &error)
{
    IM_Logger::info(QStringLiteral("%1 Enter loadError:%2 bAsyncPlay:%3")
                        .arg(QLatin1String(Q_FUNC_INFO), error)
                        .arg(int(m_bAsyncPlay)));
    m_bAsyncPlay = false;
    // Reports arrive on the main thread already.
    if (m_bAsyncStop)
        return;
    // A failed load takes the same path: the error is only logged, and the button is enabled again
    // if the replacement is still ticked.
    player.setLoadDelegate(nullptr);
    if (m_playerViewCtrl)
        m_playerViewCtrl->playOrPause();
    m_audioFileChooseBtn->setEnabled(m_audioCheckBtn->state() == 1);
}

void AudioViewController::exitAudioParam(bool save)
{
    // A load still running is dropped instead of waited for: the main thread never blocks on it.
    m_bAsyncStop = true;
    IM_EffectPlayer *player = m_playerViewCtrl ? m_playerViewCtrl->effectPlayer() : nullptr;
    if (player && m_bAsyncPlay)
        player->setLoadDelegate(nullptr);
    m_bAsyncPlay = false;
    const IM_MediaItemPtr shown = item();
    if (save && shown) {
        MediaInfo &info = shown->mediaInfo();
        const QString path = m_audioFilePath->text();
        // Replacing takes a tick and an existing file; with a missing file the original audio is
        // kept although the box is ticked. The path stored earlier is left alone then.
        const bool replace = m_audioCheckBtn->state() == 1 && !path.isEmpty() && QFileInfo(path).isFile();
        info.keepOriginalAudio = !replace;
        if (replace)
            info.setReplacementAudioPath(path);
        // What is saved is what a later undo goes back to, never the choice from before it.
        if (m_backupItem == shown) {
            m_keepOriginalBackup = info.keepOriginalAudio;
            m_replacementBackup = info.replacementAudioPath();
        }
    }
    // The player drops the replacement whether or not it was saved; a saved one is loaded again by
    // the next initAudioParam.
    if (player)
        player->clearAudioFile();
    m_changed = false;
}

void AudioViewController::resetAudioToMediaItem()
{
    // The values go to the item remembered by initAudioParam, which need not be the one shown now.
    // It is let go afterwards, so a second call only clears m_changed.
    if (m_backupItem) {
        MediaInfo &info = m_backupItem->mediaInfo();
        info.keepOriginalAudio = m_keepOriginalBackup;
        info.setReplacementAudioPath(m_replacementBackup);
    }
    m_backupItem.reset();
    m_changed = false;
}

void AudioViewController::clickVolumeSlider(int value)
{
    const IM_MediaItemPtr shown = item();
    // item() is non-null only with a controller, so m_playerViewCtrl needs no test of its own.
    if (!shown || !m_playerViewCtrl->effectPlayer())
        return;
    setVolumeValue(value);
    shown->effect().volume = value;
    m_playerViewCtrl->effectPlayer()->setEffectVolume(value);
    m_changed = true;
}

void AudioViewController::clickCheckAudio(bool on)
{
    m_audioCheckBtn->setState(on ? 1 : 0);
    m_audioFileChooseBtn->setEnabled(on);
    const QString path = m_audioFilePath->text();
    // With no path yet, ticking only enables the button, and the load waits for chooseAudioFile.
    // The item's own settings are not touched until exitAudioParam.
    if (on) {
        if (!path.isEmpty())
            loadAudioFile(path);
    } else if (!path.isEmpty() && m_playerViewCtrl && m_playerViewCtrl->effectPlayer()) {
        m_playerViewCtrl->effectPlayer()->clearAudioFile();
        m_playerViewCtrl->playOrPause();
    }
    m_changed = true;
}

void AudioViewController::clickChooseAudio()
{
    auto *chooser = new QFileDialog(window(), QString(),
                                    UserDefaults::standard().stringForKey(QStringLiteral("DefaultOpenVideoPathKey")),
                                    QStringLiteral("MP3 (*.mp3)"));
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setLabelText(QFileDialog::Accept, localized("Load"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, &AudioViewController::chooseAudioFile);
    // open() returns at once; the choice arrives later through fileSelected, and a cancelled
    // dialog leaves the path as it was. WA_DeleteOnClose frees the dialog afterwards.
    chooser->open();
}

void AudioViewController::chooseAudioFile(const QString &path)
{
    if (path.isEmpty())
        return;
    m_audioFilePath->setText(path);
    loadAudioFile(path);
    // A new file is a change to keep or to cancel like the others.
    m_changed = true;
}

void AudioViewController::clickApplyToAllBtn()
{
    // The first function handed over below copies the volume from one item to another; the second
    // passes a changed item on to the delegate, if there is one.
    if (!m_playerViewCtrl || !m_playerViewCtrl->effectPlayer())
        return;
    // The volume only: a replacement sound stays the choice of its item.
    EditTabParts::applyToOtherItems(
        m_playerViewCtrl, localized("Are you sure you want to apply the selected effect to all the files?"), this,
        [](const IM_MediaItem &from, IM_MediaItem &to) { to.effect().volume = from.effect().volume; },
        [this](const IM_MediaItemPtr &changed) {
            if (m_delegate)
                m_delegate->applyEffectToMediaItem(changed);
        });
}
