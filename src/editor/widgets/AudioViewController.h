#pragma once

#include "IM_EffectPlayerLoadDelegate.h"
#include "IM_MediaItem.h"
#include "PlayerViewController.h"

#include <QPointer>
#include <QWidget>

class AudioViewControllerDelegate;
class MGCheckButton;
class MGHoverButton;
class QLabel;
class QLineEdit;
class QSlider;

// The Audio tab: the volume (written at once into the item's effect record and given to the player)
// and a replacement sound file. A chosen file loads in the effect player in the background; while it
// loads the edit window does not start playback. The choice reaches the item's media information on
// Save (exitAudioParam with save); Cancel restores what the item had.
class AudioViewController : public QWidget, public IM_EffectPlayerLoadDelegate
{
    Q_OBJECT
public:
    explicit AudioViewController(QWidget *parent = nullptr);
    ~AudioViewController() override;

    void setDelegate(AudioViewControllerDelegate *delegate) { m_delegate = delegate; }
    void setPlayerViewCtrl(PlayerViewController *controller) { m_playerViewCtrl = controller; }

    void initAudioParam();
    bool isAsyncPlay() const { return m_bAsyncPlay; }
    bool isChanged() const { return m_changed; }
    // Leaves the shown item: with save the check box and the path go into its media information.
    // Never waits: a load still running is ignored when it ends.
    void exitAudioParam(bool save);
    // Puts back the keep-original flag and replacement path the item had when it was shown.
    void resetAudioToMediaItem();

    // --- Actions
    void clickVolumeSlider(int value);
    void clickCheckAudio(bool on);
    void clickChooseAudio();
    // The file chooser's answer.
    void chooseAudioFile(const QString &path);
    void clickApplyToAllBtn();
    void setVolumeValue(int value);

    // --- IM_EffectPlayerLoadDelegate
    void playerDidLoadFile(IM_EffectPlayer &player, const QString &error) override;

    // --- Parts (tests, accessibility)
    QSlider *volumeSlider() const { return m_sldVolume; }
    QLabel *volumeLabel() const { return m_txtVolume; }
    MGCheckButton *replaceCheckBox() const { return m_audioCheckBtn; }
    QLineEdit *pathField() const { return m_audioFilePath; }
    MGHoverButton *chooseButton() const { return m_audioFileChooseBtn; }

private:
    IM_MediaItemPtr item() const;
    void loadAudioFile(const QString &path);

    AudioViewControllerDelegate *m_delegate = nullptr;
    QPointer<PlayerViewController> m_playerViewCtrl;
    QLabel *m_txtVolume = nullptr;
    QSlider *m_sldVolume = nullptr;
    MGCheckButton *m_audioCheckBtn = nullptr;
    QLineEdit *m_audioFilePath = nullptr;
    MGHoverButton *m_audioFileChooseBtn = nullptr;
    MGHoverButton *m_btnApplyToAll = nullptr;
    bool m_bAsyncPlay = false;
    bool m_bAsyncStop = false;
    bool m_changed = false;
    // What the shown item had, for Cancel.
    bool m_keepOriginalBackup = true;
    QString m_replacementBackup;
    IM_MediaItemPtr m_backupItem;
};
