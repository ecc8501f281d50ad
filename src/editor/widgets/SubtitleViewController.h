#pragma once

#include "EditRecords.h"
#include "IM_MediaItem.h"
#include "PlayerViewController.h"
#include "RowSubtitles.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <memory>

class ColorWell;
class MAAttachedWindow;
class MGHoverButton;
class MGPullDownButton;
class QLabel;
class QLineEdit;
class QSlider;
class SubtitleTrackListView;
class SubtitleViewControllerDelegate;

// The Subtitle tab: which subtitle goes into the output (none, all tracks kept, an embedded stream or
// an added file) and how it looks (font, size 9..144, colour, transparency, height). The pull-down
// shows the choice and opens the track window, where it is made. Every change goes to the effect
// player and shows in the output preview. Added files are read in the background for their stream
// and language; the window is never blocked by it. The tab keeps a byte copy of the item's
// external-subtitle record and the rest of the subtitle choice for Cancel.
class SubtitleViewController : public QWidget
{
    Q_OBJECT
public:
    enum Position { Top, Middle, Bottom };
    static constexpr int kMinFontSize = 9;
    static constexpr int kMaxFontSize = 144;

    explicit SubtitleViewController(QWidget *parent = nullptr);
    ~SubtitleViewController() override;

    void setDelegate(SubtitleViewControllerDelegate *delegate) { m_delegate = delegate; }
    void setPlayerViewCtrl(PlayerViewController *controller) { m_playerViewCtrl = controller; }

    // The file reader lives from the window's showing to its closing; a read still running when the
    // window closes is dropped.
    void initWhenWindowShow();
    void clearWhenWindowClose();
    void initExternalSubtitleFromMediaItem();
    void resetExternalSubtitleToMediaItem();
    bool isChanged() const { return m_changed; }
    void changeFont(const QFont &font);
    void changeColor(const QColor &color);

    // --- The choice
    // The track window under the pull-down, and hiding it (also when it loses the focus).
    void clickSubtitleTrackBtn();
    void hiddenSubtitleTrackWindow();
    bool isTrackWindowVisible() const;
    // The track list: added files (newest first), then embedded streams (last first).
    QList<RowSubtitles::Row> trackRows() const;
    void selectTrackRow(int row);
    void selectNoSubtitle();
    void selectKeepAllSubtitle();
    bool isNoSubtitleOn() const { return m_tracks.noSubtitleOn(); }
    bool isKeepAllOn() const { return m_tracks.keepAllOn(); }
    bool isKeepAllEnabled() const { return m_tracks.keepAllEnabled(); }
    // The title the pull-down shows.
    QString choiceTitle() const;
    // Takes a subtitle file into the item and chooses it; its stream and language are read in the
    // background and the file joins the track list then. False when the file cannot be taken (missing,
    // unreadable, or the item holds no more files).
    bool addExternalSubtitle(const QString &path);
    // True while added files are being read.
    bool isReadingFiles() const { return m_readingFiles; }
    void clickAddSubtitle();
    // Applies the item's current choice to the preview, keeping the shown time.
    void loadSubTitleDidChange();
    // The style controls take input (an added file, or an embedded stream that can be drawn).
    bool isStyleEnabled() const { return m_styleEnabled; }
    void clickSizeStep(int step);
    void sizeFieldEdited();
    void sizeFieldEditingFinished();
    void clickFontBtn();
    void clickColorBtn();
    void clickTransparencySlider(int value);
    void clickPositionSlider(int value);
    void clickBtnPostion(Position position);
    void clickReset();
    // The page of an online subtitle search; the search button is hidden while there is none.
    void setSubtitleSearchAddress(const QUrl &address);
    void clickSearchBtn();

    // --- Parts (tests, accessibility)
    MGPullDownButton *choiceButton() const { return m_popBtnSubtitle; }
    SubtitleTrackListView *trackView() const { return m_trackView; }
    QLineEdit *sizeField() const { return m_editFontSize; }
    QLineEdit *fontField() const { return m_editFont; }
    QSlider *transparencySlider() const { return m_sldTran; }
    QSlider *positionSlider() const { return m_sldPos; }
    MGHoverButton *positionButton(Position position) const { return m_posButtons[position]; }
    MGHoverButton *searchButton() const { return m_btnSearch; }
    ColorWell *colorWell() const { return m_colorWell; }

private:
    class FileRead;
    struct ChoiceBackup
    {
        int selectedSubtitle = -1;
        QVariant noSubtitle;
        bool keepAll = false;
        bool multiTrack = false;
        QList<bool> streamMarks;
        QList<bool> entryMarks;
        QStringList files;
    };

    IM_MediaItemPtr item() const;
    void resetSubtitleFont();
    void setUIEnabled(bool enabled);
    QPoint trackWindowPoint() const;
    void refreshChoice();
    void readFiles(const QStringList &paths, bool chosenByUser);
    void filesDidLoad(const IM_MediaItemPtr &target, const IM_MediaItemList &loaded);
    void applyFontSize(int size);
    void markPositionButtons(Position on);

    SubtitleViewControllerDelegate *m_delegate = nullptr;
    QPointer<PlayerViewController> m_playerViewCtrl;
    std::unique_ptr<tagExternalSubtitle> m_pExterSubtitle;
    ChoiceBackup m_choiceBackup;
    IM_MediaItemPtr m_backupItem;
    bool m_changed = false;
    bool m_styleEnabled = false;
    bool m_readingFiles = false;
    bool m_windowShown = false;
    RowSubtitles m_tracks;
    std::unique_ptr<FileRead> m_fileRead;
    MGPullDownButton *m_popBtnSubtitle = nullptr;
    SubtitleTrackListView *m_trackView = nullptr; // owned by the track window
    std::unique_ptr<MAAttachedWindow> m_trackWindow;
    QPointer<QWidget> m_filePanel;
    QLineEdit *m_editFont = nullptr;
    QLineEdit *m_editFontSize = nullptr;
    QLabel *m_fontStyle = nullptr;
    MGHoverButton *m_btnFont = nullptr;
    MGHoverButton *m_btnColor = nullptr;
    MGHoverButton *m_btnIncSize = nullptr;
    MGHoverButton *m_btnRedSize = nullptr;
    QSlider *m_sldTran = nullptr;
    QLabel *m_tranLabel = nullptr;
    QSlider *m_sldPos = nullptr;
    QLabel *m_posLabel = nullptr;
    MGHoverButton *m_posButtons[3] {};
    MGHoverButton *m_btnReset = nullptr;
    MGHoverButton *m_btnSearch = nullptr;
    ColorWell *m_colorWell = nullptr;
    QUrl m_searchAddress;
    QColor m_color;
};
