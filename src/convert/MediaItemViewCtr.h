#pragma once

#include "IM_ConvertTask.h"
#include "IM_ConvertTaskDelegate.h"
#include "IM_MediaItem.h"
#include "MediaItemDetails.h"
#include "MediaItemRowLook.h"
#include "RowAudioTracks.h"
#include "RowSubtitles.h"
#include "VRModeMenuModel.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <memory>

class MediaItemViewCtrDelegate;
struct tagEncodeParamEx;

class MediaItemViewCtr;
using MediaItemViewCtrPtr = std::shared_ptr<MediaItemViewCtr>;

// One row of the conversion list: one media item to convert, its row status (ConverterStatus), its
// engine task once queued, its progress and the state of its status area (look()). The row is the
// delegate of its own engine task and sets its status from the task's reports; everything else it
// asks of its owner (the list) through MediaItemViewCtrDelegate.
//
// This is the row's logic only: a widget shows look() and the row's details and turns clicks into the
// click... calls below, redrawing on lookChanged() and displayChanged().
//
// Ownership: the list holds its rows (shared, so a row being removed while it reports stays alive to
// the end of the report). The row keeps its media item and refers to its task (the engine's queue is
// the task's real owner). The delegate is not owned. Main thread only; task reports that arrive on
// another thread are moved to the main thread.
class MediaItemViewCtr : public QObject, public IM_ConvertTaskDelegate
{
    Q_OBJECT
public:
    explicit MediaItemViewCtr(IM_MediaItemPtr item = nullptr);
    ~MediaItemViewCtr() override;

    static MediaItemViewCtrPtr create(IM_MediaItemPtr item)
    {
        return std::make_shared<MediaItemViewCtr>(std::move(item));
    }

    MediaItemViewCtrDelegate *delegate() const { return m_delegate; }
    void setDelegate(MediaItemViewCtrDelegate *delegate) { m_delegate = delegate; }

    IM_MediaItemPtr mediaItem() const { return m_item; }
    void setMediaItem(IM_MediaItemPtr item);

    // --- Status --------------------------------------------------------------------------------
    int converterStatus() const { return m_status; }
    // Stores the status and redraws the status area for it: the running side for 2, 4, 16, 64, 1024
    // and 4096, the done side for 1, 8, 32, 128 and 2048; other values are only stored.
    void setConverterStatus(int status);
    bool isWaiting() const;
    bool isRunning() const;
    bool isPaused() const;
    bool isFinished() const;
    // Ready, failed or cancelled: the row's start button (and the list's Convert) starts it.
    bool isStartable() const;
    bool isCanShowActionBtn() const;
    // The status the task's state stands for (ConverterStatus::fromTaskState); a succeeded task's
    // result note, when it has one, is the status text.
    void setViewStatusFromConvertTask(const IM_ConvertTask &task);
    // "%d%%", the bar, and the remaining-time text as the status text.
    void updateConvertProgress(int percent, unsigned remainSeconds);
    static QString getConvertingRemainedTime(unsigned seconds);
    const MediaItemRowLook &look() const { return m_look; }

    // --- The engine task (null until queued) ---------------------------------------------------
    IM_ConvertTaskPtr converterItem() const { return m_task; }
    void setConverterItem(IM_ConvertTaskPtr task) { m_task = std::move(task); }

    // --- Title ---------------------------------------------------------------------------------
    // The output title; setting it sets the item's output title (and output name).
    QString displayName() const;
    void setDisplayName(const QString &title);
    // The user finished editing the title field with this text. The owner is asked whether the edit
    // may end and whether it accepts the title; true when the row took the new title.
    bool endTitleEditing(const QString &title);

    // --- List position and modes -----------------------------------------------------------------
    // 0 first, 1 middle, 2 last, 3 the only row.
    int mediaItemType() const { return m_mediaItemType; }
    void setMediaItemType(int type);
    bool isEdit() const { return m_isEdit; }
    void setIsEdit(bool edit) { m_isEdit = edit; }
    bool isBurn() const { return m_isBurn; }
    void setIsBurn(bool burn) { m_isBurn = burn; }
    bool allowMetadata() const { return m_allowMetadata; }
    void setAllowMetadata(bool allow) { m_allowMetadata = allow; }
    // Merge mode: the row's own start and compress buttons are off and its format button hidden.
    bool isMerge() const { return m_isMerge; }
    void setMergerAll(bool merge);
    // A run is going: the row's editing, format, track and VR controls are locked.
    bool isConvertOrBurn() const { return m_isConvertOrBurn; }
    void setIsConvertOrBurn(bool running);
    bool editControlsEnabled() const { return !m_isConvertOrBurn; }
    // Crop and effect also need video that is kept in the output.
    bool cropAndEffectEnabled() const;
    bool formatButtonHidden() const { return m_isMerge && !m_isBurn; }
    bool compressButtonEnabled() const;

    // --- Row settings ----------------------------------------------------------------------------
    bool isInitSubtitle() const { return m_isInitSubtitle; }
    void setIsInitSubtitle(bool init) { m_isInitSubtitle = init; }
    void initSubtitleStreams();
    bool hasEdited() const { return m_hasEdited; }
    void setHasEdited();
    bool isExportSubtitle() const { return m_exportSubtitle; }
    void setExportSubtitle(bool exportIt) { m_exportSubtitle = exportIt; }
    // Compression settings ("kVCompressBitRateKey", "kVCompressWidthKey", "kVCompressHeightKey",
    // "kVCompressFileSizeKey"); empty when the row is not compressed. A change is shown at once: the
    // row's Target is the size they aim at.
    QVariantMap compressParam() const { return m_compressParam; }
    bool hasCompressParam() const { return !m_compressParam.isEmpty(); }
    void setCompressParam(const QVariantMap &param);
    // The output size a compressed row aims at (bytes); 0 when the row is not compressed.
    qint64 compressTargetSize() const;
    // The lossless verdict (or acceleration) of the row; the row's mark also shows streams that are
    // copied without it (see updateSmartMark).
    bool isSmartCovert() const { return m_isSmartConvert; }
    void setIsSmartCovert(bool smart);
    bool isSmartConvertHidden() const { return m_smartHidden; }
    void setSmartConvertHidden(bool hidden);
    // The user is deleting the row: it waits for its task's cancellation and ignores progress.
    bool isWillDelete() const { return m_willDelete; }
    void setWillDelete();
    QString thunmbnailPath() const { return m_thumbnailPath; }
    void setThunmbnailPath(const QString &path);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected) { m_isSelected = selected; }
    // The format application hands the row its item's new record: the owner first resets a finished
    // row (mediaItemWillResetWhenFinish), the item takes the record, the details are redrawn.
    void setEncodeParam(const tagEncodeParamEx *param);
    // The format application hands the row its item's new track list: redraw the details.
    void setAudioTrackList();
    // The item changed (after editing): redraw the details.
    void updateMediaItem();

    // --- Clicks ----------------------------------------------------------------------------------
    // The start button: start in 1, 8 and 2048, pause in 4, resume in 16; nothing otherwise.
    void clickStart();
    void clickCancel();
    void clickDelete();
    void clickPlay();
    void clickEdit(int type);
    void clickChangeFormat();
    void clickSearchMetaData();
    void clickCompress();

    // --- Engine task reports ---------------------------------------------------------------------
    void mediaConvertStartTask(IM_ConvertTask &task) override;
    void mediaConvertProgressTask(IM_ConvertTask &task) override;
    void mediaConvertWillExportChapters(IM_ConvertTask &task) override;
    void mediaConvertWillExportToiTunes(IM_ConvertTask &task) override;
    void mediaConvertEndTask(IM_ConvertTask &task) override;

Q_SIGNALS:
    // The status area changed (look()).
    void lookChanged();
    // The row's details changed: title, thumbnail, parameters, tracks, modes.
    void displayChanged();

private:
    void updateConvertingStatus(int status);
    void updateConvertedStatus(int status);
    template<typename Fn> bool deferToMainThread(IM_ConvertTask &task, Fn fn);

    MediaItemViewCtrDelegate *m_delegate = nullptr;
    IM_MediaItemPtr m_item;
    IM_ConvertTaskPtr m_task;
    int m_status = 1;
    MediaItemRowLook m_look;
    int m_mediaItemType = 3;
    bool m_isEdit = false;
    bool m_isBurn = false;
    bool m_allowMetadata = true;
    bool m_isMerge = false;
    bool m_isConvertOrBurn = false;
    bool m_isInitSubtitle = false;
    bool m_hasEdited = false;
    bool m_exportSubtitle = false;
    bool m_isSmartConvert = false;
    bool m_smartHidden = true;
    bool m_willDelete = false;
    bool m_isSelected = false;
    QString m_thumbnailPath;
    QVariantMap m_compressParam;

    // --- Details, title, VR mode and chapters ------------------------------------------------------
public:
    // The texts of the source and target boxes and the state of the metadata and compress buttons.
    MediaItemDetails details() const;
    // The merge lock images of the row's place in the list.
    MediaItemDetails::Locks lockImages() const;

    // What the title field shows: the output title with its VR suffix for a format that takes one.
    QString titleFieldText() const;
    // The field asks before it turns editable: always allowed.
    bool bxEditTitleShouldBeginEdit();
    // What the field shows while it is edited: the bare output title.
    QString titleForEditing() const;

    // The VR pop-up's items; null until initVRModeSettingMenu.
    void initVRModeSettingMenu();
    const VRModeMenuModel *vrModeMenu() const { return m_vrMenu.get(); }
    // An item without video has no VR pop-up.
    bool vrPopUpHidden() const;
    // Shows a mode in the pop-up and gives it to the item. Nothing before the menu exists, and nothing
    // for mode 0 while the heading still stands (a plain video stays "Video Mode...").
    void updateVideoMode(int mode);
    // The user chose the mode item with that title: the item takes the mode and its output may change.
    // Choosing the ticked item again unticks it: the item becomes a plain video.
    void clickVRVideoModeSetting(const QString &title);
    void openVideoModeSettingWindow() { }
    // The pop-up opens: the heading goes.
    void menuWillOpen();
    // The pop-up closed; called after any choice it reported. Without one, the heading that the
    // opening took comes back.
    void menuDidClose();

    // A DVD title with two or more chapters can be split into chapter rows.
    bool isCanShowChapter() const;
    // One new row per chapter, in order, with the title's settings and a free title each.
    QList<MediaItemViewCtrPtr> showChapters();

    // The thumbnail: an image to show, or else the name of an illustration slice.
    struct Thumbnail
    {
        QImage image;
        QString illustration;
    };
    // The size a thumbnail file is composed at; the row widget scales it into its frame.
    static constexpr QSize kThumbnailSize {240, 135};
    // Says what to show: the cover, the tag's picture, the composed thumbnail file, else the
    // illustration. A new thumbnail file or tag picture is read and composed once, on a worker
    // thread (never on the main thread); until it arrives the row shows what it had, and when it
    // arrives displayChanged() is emitted. A row destroyed meanwhile is left alone.
    Thumbnail thumbnail();
    // True while a thumbnail file or tag picture is being read.
    bool isComposingThumbnail() const { return m_pendingPictures > 0; }
    // The picture scaled to fit and centred on a black image of that size.
    static QImage composeThumbnail(const QImage &picture, const QSize &size);

    // The metadata editor renamed the item: the row takes the name when its owner accepts it (":"
    // becomes "-"; a DVD item asks its owner for a free title first). True when the title changed.
    bool metaDataInfoCtrlShowNameDidChanged(const QString &name);
    // The metadata editor's cover: a picture replaces the thumbnail, a null image gives it back.
    void metaDataInfoCtrlId3PictureDidChanged(const QImage &picture);

private:
    // The tag's picture composed at kThumbnailSize; null when the tag names none, it does not load or
    // it is still being read.
    QImage tagPicture();
    enum class Picture { ThumbnailFile, Tag };
    // Reads and composes the file on the global queue and hands the result to pictureComposed().
    void composeLater(const QString &path, Picture kind);
    void pictureComposed(const QString &path, Picture kind, const QImage &composed);

    std::unique_ptr<VRModeMenuModel> m_vrMenu;
    // menuWillOpen took the heading away and no mode has been chosen since.
    bool m_headingTakenForMenu = false;
    QString m_composedThumbnailPath;
    QString m_tagPicturePath;
    QImage m_tagPicture;
    QImage m_coverPicture;
    int m_pendingPictures = 0;
    // --- end of details, title, VR mode and chapters -----------------------------------------------
    // --- Audio tracks and subtitles
public:
    // The check boxes of the audio window and the title of the audio pull-down.
    const RowAudioTracks &audioTracks() const { return m_audioTracks; }
    // The radio buttons, table and export box of the subtitle window, and the subtitle pull-down's title.
    const RowSubtitles &subtitleTracks() const { return m_subtitleTracks; }
    // The item's output format keeps several audio tracks (or every subtitle) and the row is not merged.
    bool keepsSeveralTracks() const;
    // An audio box was clicked: tag 0 is the all-tracks box, i + 1 the box of track i; state is its
    // new state (RowAudioTracks::On, Off or Mixed).
    void selectAudioTrack(int tag, int state);
    // The burn list's audio menu: the track of that index is converted.
    void clickChangeAudio(int tag);
    void selectNoSubtitle();
    void selectKeepAllSubtitle();
    void selectSubtitleRow(int row);
    // Brings what the subtitle window shows in line with the item and its format (no item change).
    void refreshSubtitleChoice();
    // The export box of the subtitle window.
    void setExportSubtitleChecked(bool checked);
    // The user added a subtitle file through the open panel (the item already took it): files of the
    // item's list that the record does not describe yet are read.
    void addExternalSubtitle();
    // The subtitle menu changed the item's choice.
    void loadSubTitleDidChange();
    // Subtitle files were read (the loader's end of a fast load of type 1).
    void subtitleFilesDidLoad(const IM_MediaItemList &items);

Q_SIGNALS:
    // The audio or subtitle choices (or what the windows show of them) changed.
    void tracksChanged();
    // Read subtitle files did not all fit the item's record: `notTaken` of them were left out.
    void externalSubtitleCapacityReached(int notTaken, int capacity);

private:
    class SubtitleFileLoad;
    void initTrackChoices();
    void rebuildAudioTracks();
    void loadSubtitleFiles(const QStringList &paths);
    void reevaluateLossless();
    void updateSmartMark();
    void subtitleRadioDidChange();

    RowAudioTracks m_audioTracks;
    RowSubtitles m_subtitleTracks;
    std::unique_ptr<SubtitleFileLoad> m_subtitleLoad;
};
