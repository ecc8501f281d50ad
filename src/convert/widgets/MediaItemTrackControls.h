#pragma once

#include "LoadSubtitleManagerDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AudioTrackWindow;
class CMMenu;
class LoadSubtitleManager;
class MAAttachedWindow;
class MGPullDownButton;
class MediaItemViewCtr;
class QMessageBox;
class SubtitleTrackWindow;

// The audio and subtitle controls of one conversion row: the row's two pull-down buttons open the
// audio-track window and the subtitle window (attached bubbles below the button, or above it where
// the screen has no room below), whose clicks go to the row's logic (MediaItemViewCtr); the
// pull-downs show the row's current choice. The subtitle
// window's Add button offers the subtitle file panel of the row's LoadSubtitleManager.
//
// In the burn list the pull-downs show menus instead: one entry per audio track, and the subtitle
// menu of the row's LoadSubtitleManager.
//
// The row and the buttons must outlive the controls (the row widget owns all three).
class MediaItemTrackControls : public QObject, public LoadSubtitleManagerDelegate
{
    Q_OBJECT
public:
    MediaItemTrackControls(MediaItemViewCtr &row, MGPullDownButton &audioButton, MGPullDownButton &subtitleButton,
                           QObject *parent = nullptr);
    ~MediaItemTrackControls() override;

    // The item changed: titles, enabled state, the open window's content.
    void refresh();
    // A run is going: both pull-downs disabled (and an open window closed).
    void setLocked(bool converting);

    // The windows (null until first opened) and whether they show.
    AudioTrackWindow *audioWindow() const;
    SubtitleTrackWindow *subtitleWindow() const;
    bool isAudioWindowVisible() const;
    bool isSubtitleWindowVisible() const;
    void openAudioWindow();
    void openSubtitleWindow();
    void hideAudioTrackWindow();
    void hideSubtitleTrackWindow();
    LoadSubtitleManager &subtitleManager() const { return *m_manager; }
    // The message shown when subtitle files did not fit the item (null when none is shown).
    QMessageBox *capacityMessage() const;

    // LoadSubtitleManagerDelegate: a file from the panel was taken by the item.
    void loadSubTitleDidChange() override;

private:
    void bindSubtitleManager();
    void rebuildBurnAudioMenu();
    void showCapacityMessage(int notTaken, int capacity);
    std::unique_ptr<MAAttachedWindow> attach(QWidget *content, MGPullDownButton &button);
    static void placeAt(MAAttachedWindow &bubble, MGPullDownButton &button);

    MediaItemViewCtr &m_row;
    QPointer<MGPullDownButton> m_audioButton;
    QPointer<MGPullDownButton> m_subtitleButton;
    LoadSubtitleManager *m_manager = nullptr; // child
    QPointer<AudioTrackWindow> m_audioContent;
    QPointer<SubtitleTrackWindow> m_subtitleContent;
    std::unique_ptr<MAAttachedWindow> m_audioWindow;
    std::unique_ptr<MAAttachedWindow> m_subtitleWindow;
    QPointer<QMessageBox> m_message;
    QPointer<CMMenu> m_burnAudioMenu;
    bool m_locked = false;
};
