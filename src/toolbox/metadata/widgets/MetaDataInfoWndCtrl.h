#pragma once

#include "IM_MediaItem.h"
#include "MTWebImageView.h"
#include "MediaFileItem.h"
#include "MediaFileItemDelegate.h"
#include "MediaMetaData.h"
#include "MetaDataFields.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class CustomLevelIndicator;
class MGHoverButton;
class MediaMetaSearcher;
class MetaDataInfoWndCtrlDelegate;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QWidget;
class SimpleHUDView;
class TSTTextGrowth;
class TSTTokenGrowth;

// The metadata editor: the tags of one media file shown and edited in a modal window. Style 0 edits
// the tag record of a conversion item (OK keeps the tags on the item); style 1 edits a file the user
// chooses in the window (Save writes them into the file). Titles can be looked up online and the
// fields filled from a chosen result.
class MetaDataInfoWndCtrl : public QDialog, public MediaFileItemDelegate, public MTWebImageViewDelegate
{
    Q_OBJECT
public:
    // States of the loaded file.
    enum Status {
        NoFile = 0,
        Loading = 1,
        LoadStarted = 2,
        Loaded = 3,
        LoadFailed = 4,
        Saving = 5,
        Saved = 6,
        FailedAfterLoad = 7
    };

    // What the window asks of the person; tests answer instead.
    struct Prompts
    {
        // Opens the file chooser as a sheet on the editor; done gets the chosen path (empty: none).
        std::function<void(QWidget *parent, std::function<void(const QString &path)> done)> chooseFile;
        std::function<bool(QWidget *parent, const QString &question)> confirm; // Yes: true
        // The error box ("Error occured" with the reason as note) and the warning that closes the window.
        std::function<void(QWidget *parent, const QString &message, const QString &note, const QString &button)> warn;
        // A rejected number: true for "Discard Change".
        std::function<bool(QWidget *parent, const QString &text)> rejectNumber;
        std::function<void(QWidget *parent, const QString &message)> alert;
        std::function<void()> beep;
    };

    explicit MetaDataInfoWndCtrl(int style, QWidget *parent = nullptr);
    ~MetaDataInfoWndCtrl() override;

    void setPrompts(Prompts prompts);
    // The online searcher (default: the configured provider).
    void setSearcher(std::unique_ptr<MediaMetaSearcher> searcher);
    MediaMetaSearcher *searcher() const { return m_searcher.get(); }

    void setDelegate(MetaDataInfoWndCtrlDelegate *delegate) { m_delegate = delegate; }
    MetaDataInfoWndCtrlDelegate *delegate() const { return m_delegate; }
    void setOriginImage(const QString &path);
    void setMediaItem(IM_MediaItemPtr item);
    IM_MediaItemPtr mediaItem() const { return m_mediaItem; }
    int style() const { return m_style; }

    // The fields as shown, and filling them (which does not count as a change).
    MetaDataFields fields() const;
    void setFields(const MetaDataFields &fields);

    int mediaFileStatu() const { return m_status; }
    bool metaDataChanged() const { return m_metaDataChanged; }
    void setMetaDataChanged(bool changed);
    void setRating(int rating);
    QString langurage() const;
    QString originName() const { return m_originName; }
    // The name derived from the fields when OK kept them (empty before, or after Cancel).
    QString keptName() const { return m_keptName; }
    QString lastSearchKeyWord() const { return m_lastSearchKeyWord; }
    const QList<MediaMetaDataPtr> &tableDataSource() const { return m_tableDataSource; }
    MediaFileItemPtr loadedFile() const { return m_mediaFileItem; }

    // Actions.
    void loadMediaMetaDataWithPath(const QString &path);
    void typeChanged();
    void search();
    void selectResult(int row);
    void ok();
    void save();
    void cancel();
    // Checks a number field's text the way leaving the field does.
    void numberFieldEdited(QLineEdit *field);

    // Controls, for tests and the accessibility tree.
    QLineEdit *showNameField() const { return m_edtShowName; }
    QLineEdit *seasonField() const { return m_edtSeason; }
    QLineEdit *episodeField() const { return m_edtEpisode; }
    QLineEdit *yearField() const { return m_edtYear; }
    QComboBox *typeButton() const { return m_pdbType; }
    QComboBox *languageButton() const { return m_pdbLanguage; }
    QComboBox *contentRatingButton() const { return m_pdbContentRating; }
    QListWidget *resultsTable() const { return m_tbMediaTable; }
    MGHoverButton *okButton() const { return m_btnOK; }
    MGHoverButton *chooseFileButton() const { return m_btnChooseFile; }
    MGHoverButton *searchButton() const { return m_btnSearch; }
    // What the last search found nothing for ("No metadata provider is configured.", the failure, no
    // match); hidden while there is nothing to say.
    QLabel *searchStatusLabel() const { return m_lblSearchStatus; }
    CustomLevelIndicator *ratingControl() const { return m_lvRating; }
    TSTTokenGrowth *actorsField() const { return m_tokenFieldActors; }
    TSTTokenGrowth *directorsField() const { return m_tokenFieldDerectors; }
    TSTTokenGrowth *screenwritersField() const { return m_tokenFieldScreenwriters; }
    TSTTextGrowth *descriptionField() const { return m_edtDescription; }
    TSTTextGrowth *commentField() const { return m_edtComment; }
    MTWebImageView *artworkView() const { return m_webImageView; }
    bool isBusy() const;

    // MediaFileItemDelegate.
    void mediaFileDidStart(MediaFileItem &item) override;
    void mediaFileLoadFinish(MediaFileItem &item) override;
    void mediaFileSaveFinish(MediaFileItem &item) override;
    void mediaFileDidFailed(MediaFileItem &item, int code) override;
    // MTWebImageViewDelegate.
    void imageDidLoaded(const QImage &picture) override;
    void imagePathDidChange() override;
    void pictureFileRefused(const QString &path, const QString &reason) override;

    static QString errMsg(int code, bool audio);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildWindow();
    void setMediaFileStatu(int status);
    void toggleMediaFileType(int fileType);
    void refreshContentRatingMenu(int typeTag);
    void fillResults();
    void clearSearchList();
    void fullSearch();
    void showSearchStatus(const QList<MediaMetaDataPtr> &results, const QString &failure);
    // The line under the search fields; empty leaves its room.
    void setStatusLine(const QString &text, bool warning);
    void singleSearch(bool selectionChange);
    void showDetails(const MediaMetaDataPtr &result);
    void fillFromMetadata(const MediaMetaData *meta);
    void excuteShowNameDidChanged(const QString &name);
    void excuteID3PictureDidChange(const QImage &picture);
    void removeMediaFileItem();
    // A file chosen in the window was refused: the form shows no file, and says why Save is off.
    void forgetRefusedFile(const QString &path);
    void closeSheetWindow();
    void addMaskEffectWithTitle(const QString &title);
    void removeMaskEffect();
    void markChanged();
    QLineEdit *addLineEdit(QWidget *parent, const QString &accessibleName);
    TSTTokenGrowth *addTokenField(QWidget *parent, const QString &accessibleName);
    TSTTextGrowth *addGrowingText(QWidget *parent, const QString &accessibleName, int lines);

    int m_style = 0;
    Prompts m_prompts;
    MetaDataInfoWndCtrlDelegate *m_delegate = nullptr;
    std::unique_ptr<MediaMetaSearcher> m_searcher;
    MediaFileItemPtr m_mediaFileItem;
    int m_status = NoFile;
    IM_MediaItemPtr m_mediaItem;
    QString m_lastSearchKeyWord;
    QString m_lastSearchKind;
    QString m_originName;
    QString m_keptName;
    QString m_originImagePath; // the row picture when the editor was opened
    QString m_fileArtworkPath; // the artwork the loaded file came with
    bool m_canceled = false;
    bool m_finished = false; // OK has kept the tags; closing must not undo them
    QList<MediaMetaDataPtr> m_tableDataSource;
    bool m_bAudio = false;
    bool m_metaDataChanged = false;
    bool m_fileLoaded = false;
    bool m_filling = false;
    int m_rating = 0;
    int m_audioBitRate = 0;
    int m_definition = 0;
    quint64 m_searchGeneration = 0; // a search's results are dropped when another has started since
    quint64 m_detailsGeneration = 0; // the same for detail requests
    QHash<QLineEdit *, QString> m_lastValidNumbers;

    // Controls.
    QLabel *m_lblChooseFile = nullptr;
    QLineEdit *m_edtMediaFilePath = nullptr;
    MGHoverButton *m_btnChooseFile = nullptr;
    QComboBox *m_pdbLanguage = nullptr;
    QComboBox *m_pdbType = nullptr;
    QLineEdit *m_edtShowName = nullptr;
    QLabel *m_lblSeason = nullptr;
    QLineEdit *m_edtSeason = nullptr;
    QLabel *m_lblEpisode = nullptr;
    QLineEdit *m_edtEpisode = nullptr;
    MGHoverButton *m_btnSearch = nullptr;
    QLabel *m_lblSearchStatus = nullptr;
    QListWidget *m_tbMediaTable = nullptr;
    QStackedWidget *m_scvID3Info = nullptr;
    QWidget *m_viewVideoID3Info = nullptr;
    QWidget *m_viewAudioID3Info = nullptr;
    QLineEdit *m_edtEpisodeName = nullptr;
    TSTTokenGrowth *m_tokenFieldActors = nullptr;
    TSTTokenGrowth *m_tokenFieldDerectors = nullptr;
    TSTTokenGrowth *m_tokenFieldScreenwriters = nullptr;
    QLineEdit *m_edtTagline = nullptr;
    TSTTextGrowth *m_edtDescription = nullptr;
    TSTTextGrowth *m_edtComment = nullptr;
    QLineEdit *m_edtArtist = nullptr;
    QLineEdit *m_edtAlbum = nullptr;
    QLineEdit *m_edtAlbumArtist = nullptr;
    QLineEdit *m_edtYear = nullptr;
    QLineEdit *m_edtTrackNumber = nullptr;
    QLineEdit *m_edtTrackCount = nullptr;
    QLineEdit *m_edtDiscNumber = nullptr;
    QLineEdit *m_edtDiscCount = nullptr;
    QLineEdit *m_edtAudioComment = nullptr;
    MTWebImageView *m_webImageView = nullptr;
    QStackedWidget *m_boxPublishInfo = nullptr;
    QComboBox *m_pdbContentRating = nullptr;
    QComboBox *m_pdbDefinition = nullptr;
    QLabel *m_edtBitRate = nullptr;
    CustomLevelIndicator *m_lvRating = nullptr;
    QLineEdit *m_edtReleaseDate = nullptr;
    QComboBox *m_cbxGenre = nullptr;
    MGHoverButton *m_btnOK = nullptr;
    MGHoverButton *m_btnCancel = nullptr;
    QPointer<SimpleHUDView> m_maskView;
};
