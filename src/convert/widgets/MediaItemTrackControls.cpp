/*
 * Connects the two pull-down buttons of a row with the audio and subtitle windows, or with menus
 * when the row is in burn mode. Signals of the row lead to refresh, which writes titles, enabled
 * state and window content from the row's current data. Clicks in the windows go back to the row,
 * whose signals bring the result round to refresh again. The windows are made on first opening,
 * then kept and hidden when they lose the focus. Subtitle files come through a
 * LoadSubtitleManager, which reports to this object as its delegate.
 */
#include "MediaItemTrackControls.h"

#include "AudioTrackWindow.h"
#include "CMMenu.h"
#include "LoadSubtitleManager.h"
#include "Localizer.h"
#include "MAAttachedWindow.h"
#include "MGPullDownButton.h"
#include "MediaItemViewCtr.h"
#include "SubtitleTrackWindow.h"
#include "ThemeColor.h"

#include <QMessageBox>

MediaItemTrackControls::MediaItemTrackControls(MediaItemViewCtr &row, MGPullDownButton &audioButton,
                                               MGPullDownButton &subtitleButton, QObject *parent)
    : QObject(parent)
    , m_row(row)
    , m_audioButton(&audioButton)
    , m_subtitleButton(&subtitleButton)
    , m_manager(new LoadSubtitleManager(this))
{
    m_manager->setDelegate(this);
    // Outside the burn list the pull-downs open the windows, never a menu of their own.
    audioButton.setCmmenu(nullptr);
    subtitleButton.setCmmenu(nullptr);
    connect(&audioButton, &QAbstractButton::clicked, this, &MediaItemTrackControls::openAudioWindow);
    connect(&subtitleButton, &QAbstractButton::clicked, this, &MediaItemTrackControls::openSubtitleWindow);
    connect(&row, &MediaItemViewCtr::tracksChanged, this, &MediaItemTrackControls::refresh);
    connect(&row, &MediaItemViewCtr::displayChanged, this, &MediaItemTrackControls::refresh);
    connect(&row, &MediaItemViewCtr::externalSubtitleCapacityReached, this,
            &MediaItemTrackControls::showCapacityMessage);
    // Comes after both menus were taken off the buttons, so that in burn mode the subtitle menu
    // given here stays.
    bindSubtitleManager();
    refresh();
}

// The manager is a child and is deleted by the QObject base, when the delegate part of this object
// is already destroyed. It must not keep a pointer to it.
MediaItemTrackControls::~MediaItemTrackControls()
{
    m_manager->setDelegate(nullptr);
}

void MediaItemTrackControls::bindSubtitleManager()
{
    // The last argument decides whether the button receives the menu: it does in burn mode, while
    // otherwise a click has to reach openSubtitleWindow.
    m_manager->setSubTitleMenuWithMediaItemEx(m_row.mediaItem(), m_subtitleButton, m_row.isBurn());
    m_manager->setDelegate(this);
}

// Shows the audio tracks as menu entries whose tag is the track's index. When the number of
// entries already fits, the menu stays and just the selection moves, so an entry that is reporting
// a click is not deleted under it.
void MediaItemTrackControls::rebuildBurnAudioMenu()
{
    const IM_MediaItemPtr item = m_row.mediaItem();
    const QStringList tracks = item ? item->audioTrackDescriptions() : QStringList();
    if (!m_audioButton)
        return;
    // An empty track list still has one entry, "None": 0 tracks call for 1 item, 3 tracks for 3.
    if (m_burnAudioMenu && m_burnAudioMenu->numberOfItems() == std::max<int>(1, int(tracks.size()))) {
        m_audioButton->selectItemWithTag(item ? item->indexOfSelectedAudioStream() : 0);
        return;
    }
    if (m_burnAudioMenu)
        m_burnAudioMenu->deleteLater();
    auto *menu = new CMMenu(m_audioButton);
    m_burnAudioMenu = menu;
    if (tracks.isEmpty()) {
        menu->addItemWithTitle(Localizer::string(QStringLiteral("None")));
    } else {
        for (int i = 0; i < tracks.size(); ++i) {
            CMMenuItem *entry = menu->addItemWithTitle(
                tracks.at(i), [this](CMMenuItem *chosen) { m_row.clickChangeAudio(chosen->tag()); });
            entry->setTag(i);
        }
    }
    m_audioButton->setCmmenu(menu);
    // A negative index, meaning no selected stream, falls back to the first entry, so the button
    // has something to show.
    m_audioButton->selectItemWithTag(item ? std::max(item->indexOfSelectedAudioStream(), 0) : 0);
}

// Brings buttons and open windows in line with the row. The subtitle choice is refreshed first,
// because the titles below are read from the row afterwards. Editing is possible if the controls
// are unlocked and the row is neither converting nor burning; otherwise both windows are hidden as
// well.
void MediaItemTrackControls::refresh()
{
    const IM_MediaItemPtr item = m_row.mediaItem();
    m_row.refreshSubtitleChoice();
    const bool editable = !m_locked && !m_row.isConvertOrBurn();
    if (m_audioButton) {
        if (m_row.isBurn()) {
            rebuildBurnAudioMenu();
            m_audioButton->setEnabled(editable);
        } else {
            m_audioButton->setTitle(m_row.audioTracks().title());
            // Without a track the window would have nothing to offer.
            m_audioButton->setEnabled(editable && m_row.audioTracks().trackCount() > 0);
        }
    }
    if (m_subtitleButton) {
        if (!m_row.isBurn())
            m_subtitleButton->setTitle(m_row.subtitleTracks().title());
        m_subtitleButton->setEnabled(editable && item && item->hasVideo());
    }
    if (m_audioContent)
        m_audioContent->showTracks(m_row.audioTracks());
    // The content pointers are null until the window was opened once, so a row whose windows were
    // never used skips this work.
    if (m_subtitleContent && item)
        m_subtitleContent->showSubtitles(m_row.subtitleTracks(), *item, m_row.isExportSubtitle());
    if (!editable) {
        hideAudioTrackWindow();
        hideSubtitleTrackWindow();
    }
}

void MediaItemTrackControls::setLocked(bool converting)
{
    m_locked = converting;
    refresh();
}

// Wraps the content in a borderless bubble without an arrow, anchored at the button's lower left
// corner in window coordinates. The content gets its size first, as the bubble is made around it.
std::unique_ptr<MAAttachedWindow> MediaItemTrackControls::attach(QWidget *content, MGPullDownButton &button)
{
    QWidget *window = button.window();
    const QPoint origin = button.mapTo(window, QPoint(0, button.height()));
    content->adjustSize();
    auto bubble = MAAttachedWindow::create(content, origin, window, AttachedWindowGeometry::BelowRightward, 0);
    const QColor background = ThemeColor::popWinBackgroundColor().resolvedThemeColor();
    bubble->setBackgroundColor(background);
    bubble->setBorderColor(background);
    bubble->setBorderWidth(0);
    bubble->setCornerRadius(0);
    bubble->setHasArrow(false);
    return bubble;
}

void MediaItemTrackControls::placeAt(MAAttachedWindow &bubble, MGPullDownButton &button)
{
    // The row may have scrolled or the window changed since the bubble was made: it opens at the
    // button's place now, below it, or above it where the screen has no room below.
    QWidget *window = button.window();
    bubble.placeOnScreen({{button.mapTo(window, QPoint(0, button.height())), AttachedWindowGeometry::BelowRightward},
                          {button.mapTo(window, QPoint(0, 0)), AttachedWindowGeometry::AboveRightward}});
}

void MediaItemTrackControls::openAudioWindow()
{
    // Repeats the conditions of refresh, as the method is public and can be called without a click
    // on the button.
    if (m_row.isBurn() || m_locked || !m_audioButton || !m_audioButton->isEnabled()
        || m_row.audioTracks().trackCount() == 0)
        return;
    // The window and its connections are made once; later openings reuse them, so that a click is
    // not reported twice.
    if (!m_audioWindow) {
        auto *content = new AudioTrackWindow;
        m_audioContent = content;
        content->showTracks(m_row.audioTracks());
        connect(content, &AudioTrackWindow::trackClicked, this,
                [this](int tag, int state) { m_row.selectAudioTrack(tag, state); });
        m_audioWindow = attach(content, *m_audioButton);
        connect(m_audioWindow.get(), &MAAttachedWindow::didResignKey, this,
                &MediaItemTrackControls::hideAudioTrackWindow);
    }
    // A reused window gets the present tracks, and its place is worked out before it shows.
    m_audioContent->showTracks(m_row.audioTracks());
    placeAt(*m_audioWindow, *m_audioButton);
    m_audioWindow->show();
    m_audioWindow->raise();
    m_audioWindow->activateWindow();
}

void MediaItemTrackControls::openSubtitleWindow()
{
    const IM_MediaItemPtr item = m_row.mediaItem();
    if (m_row.isBurn() || m_locked || !item || !m_subtitleButton || !m_subtitleButton->isEnabled())
        return;
    if (!m_subtitleWindow) {
        auto *content = new SubtitleTrackWindow;
        m_subtitleContent = content;
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, ThemeColor::boxContentColor().resolvedThemeColor());
        content->setPalette(palette);
        connect(content, &SubtitleTrackWindow::noSubtitleClicked, this, [this] {
            m_row.selectNoSubtitle();
            refresh(); // the radio button shows the choice in force even when nothing changed
        });
        connect(content, &SubtitleTrackWindow::keepAllClicked, this, [this] {
            m_row.selectKeepAllSubtitle();
            refresh();
        });
        connect(content, &SubtitleTrackWindow::rowChosen, this, [this](int row) { m_row.selectSubtitleRow(row); });
        connect(content, &SubtitleTrackWindow::exportToggled, this,
                [this](bool checked) { m_row.setExportSubtitleChecked(checked); });
        // There is no menu entry behind this button, hence null; the manager accepts that.
        connect(content, &SubtitleTrackWindow::addClicked, this, [this] { m_manager->clickLoadSubtitleEx(nullptr); });
        connect(content, &SubtitleTrackWindow::editClicked, this, [this] { m_row.clickEdit(3); });
        content->showSubtitles(m_row.subtitleTracks(), *item, m_row.isExportSubtitle());
        m_subtitleWindow = attach(content, *m_subtitleButton);
        connect(m_subtitleWindow.get(), &MAAttachedWindow::didResignKey, this, [this] {
            // The file panel takes the focus while it is open: the window stays for its answer.
            if (!m_manager->openPanel())
                hideSubtitleTrackWindow();
        });
    }
    // Refills a reused window, whose content may date from an earlier opening.
    m_subtitleContent->showSubtitles(m_row.subtitleTracks(), *item, m_row.isExportSubtitle());
    placeAt(*m_subtitleWindow, *m_subtitleButton);
    m_subtitleWindow->show();
    m_subtitleWindow->raise();
    m_subtitleWindow->activateWindow();
}

AudioTrackWindow *MediaItemTrackControls::audioWindow() const
{
    return m_audioContent;
}

SubtitleTrackWindow *MediaItemTrackControls::subtitleWindow() const
{
    return m_subtitleContent;
}

QMessageBox *MediaItemTrackControls::capacityMessage() const
{
    return m_message;
}

bool MediaItemTrackControls::isAudioWindowVisible() const
{
    return m_audioWindow && m_audioWindow->isVisible();
}

bool MediaItemTrackControls::isSubtitleWindowVisible() const
{
    return m_subtitleWindow && m_subtitleWindow->isVisible();
}

void MediaItemTrackControls::hideAudioTrackWindow()
{
    if (m_audioWindow)
        m_audioWindow->hide();
}

void MediaItemTrackControls::hideSubtitleTrackWindow()
{
    if (m_subtitleWindow)
        m_subtitleWindow->hide();
}

// Called by the manager after a change of choice. The row first takes over the new choice, then is
// asked to add the external file.
void MediaItemTrackControls::loadSubTitleDidChange()
{
    m_row.loadSubTitleDidChange();
    // A file from the panel: the record learns about it when it has been read.
    m_row.addExternalSubtitle();
}

// Shows one message at a time: an older one is removed first. With a capacity of 10 and 2 files
// left over it reads "A video keeps at most 10 subtitle files; 2 file(s) were not added."
void MediaItemTrackControls::showCapacityMessage(int notTaken, int capacity)
{
    if (m_message)
        m_message->deleteLater();
    QWidget *window = m_subtitleButton ? m_subtitleButton->window() : nullptr;
    auto *box = new QMessageBox(QMessageBox::Warning, Localizer::string(QStringLiteral("Subtitle")),
                                Localizer::string(QStringLiteral("A video keeps at most %1 subtitle files; %2 file(s) "
                                                                 "were not added."))
                                    .arg(capacity)
                                    .arg(notTaken),
                                QMessageBox::Ok, window);
    // The box deletes itself on closing, which also turns m_message null, so capacityMessage stops
    // returning it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_message = box;
    box->open();
}
