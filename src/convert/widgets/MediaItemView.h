#pragma once

#include "BXEditTitleDelegate.h"
#include "MediaItemViewCtr.h"
#include "ObserverToken.h"

#include <QWidget>

#include <memory>

class BXEditTitle;
class CustomPopUpButton;
class CustomerProgressView;
class MGHoverButton;
class MGPullDownButton;
class MediaItemTrackControls;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QStackedWidget;

// One row of the conversion list on screen: it shows a MediaItemViewCtr (thumbnail, output title,
// source and target details, status area, edit buttons, merge locks, acceleration badge, VR pop-up,
// audio and subtitle pull-downs) and turns clicks into the row's click... calls. It redraws the
// details on the row's displayChanged() and the status area on its lookChanged(); it keeps no logic
// of its own.
//
// The row has a fixed height (kRowHeight) and lays itself out with Qt layouts:
//   [locks] [thumbnail + play] | title                                     | status image + text
//                              | [Source box] > [Target box] [format]      | Convert / Cancel
//                              | pull-downs or progress bar | edit buttons | badge        delete
// The burn list hides the target side; the edit list hides the source side and moves trim, crop and
// effect beside the target box.
//
// It paints its own background: the theme's selection colour when selected (setSelected, which the
// hosting table calls) and a one-point separator line along its bottom.
class MediaItemView : public QWidget, public BXEditTitleDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 128;
    // The edit-button types the row's clickEdit takes.
    enum EditButton { Trim = 0, Crop = 1, Effect = 2, SubtitleEdit = 3 };

    explicit MediaItemView(MediaItemViewCtrPtr row, QWidget *parent = nullptr);
    ~MediaItemView() override;

    MediaItemViewCtr &row() const { return *m_row; }
    MediaItemViewCtrPtr rowPtr() const { return m_row; }
    // Shows another row from now on (a long list gives the widget of a row scrolled away to a row that
    // comes into view): the old row's changes no longer reach this widget, a title being edited is
    // left unchanged, an open track window closes, and everything is filled from the new row.
    void setRow(MediaItemViewCtrPtr row);

    // The audio-track and subtitle pull-downs; their pop-up windows hang off them.
    MGPullDownButton *audioButton() const { return m_audioButton; }
    MGPullDownButton *subtitleButton() const { return m_subtitleButton; }

    // Selection as the hosting table shows it; the row controller is told too.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // List modes: the row controller keeps the flag, the view shows it.
    void setIsBurn(bool burn);
    void setIsEdit(bool edit);

    // Refills every detail from the row (what displayChanged() does).
    void updateWithMediaItem();

    // The metadata editor's new cover: an illustration or nothing gives the thumbnail back.
    void metaDataInfoCtrlId3PictureDidChanged(const QImage &picture);

    // Parts, for the hosting table and for tests.
    BXEditTitle *titleField() const { return m_title; }
    MGHoverButton *startButton() const { return m_startButton; }
    MGHoverButton *cancelButton() const { return m_cancelButton; }
    MGHoverButton *deleteButton() const { return m_deleteButton; }
    MGHoverButton *playButton() const { return m_playButton; }
    MGHoverButton *formatButton() const { return m_formatButton; }
    MGHoverButton *metadataButton() const { return m_metadataButton; }
    MGHoverButton *compressButton() const { return m_compressButton; }
    MGHoverButton *editButton(EditButton which) const;
    // The controls Tab visits in this row, in the order they are seen: the play button (shown while it
    // has the focus), the tools beside the details, the format button, the track pull-downs and the
    // video mode, the edit tools, Convert or Cancel, and delete; only the enabled ones the row shows in
    // its list mode.
    QList<QWidget *> keyboardControls() const;
    CustomPopUpButton *vrPopUp() const { return m_vrPopUp; }
    CustomerProgressView *progressView() const { return m_progressBar; }
    QLabel *statusLabel() const { return m_statusLabel; }
    // The slice name the status image shows (the success tick, the failure cross, the warning mark of
    // a success with a note), empty when none.
    QString statusImageSlice() const { return m_statusImageSlice; }
    QLabel *progressLabel() const { return m_progressLabel; }
    // The picture the thumbnail frame shows (the row's thumbnail or its illustration).
    QImage thumbnailImage() const;
    // The slice name the thumbnail shows when it shows an illustration, else empty.
    QString thumbnailIllustration() const { return m_thumbnailIllustration; }
    // The text of a detail label: "srcResolution", "srcFormat", "srcSize", "srcTime", "dstResolution",
    // "dstFormat", "dstSize", "dstTime".
    QString detailText(const QString &name) const;
    bool isDetailIconShown(const QString &name) const;
    bool isLowerLockShown() const;
    bool isUpperLockShown() const;
    bool isProgressShown() const;

    // BXEditTitleDelegate
    bool bxEditTitleShouldBeginEdit(BXEditTitle &field) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindRow();
    void build();
    void skin();
    QWidget *buildThumbnail();
    QWidget *buildDetailBox(bool source);
    QWidget *buildEditBox();
    QWidget *buildStatusArea();
    void applyLook();
    void applyListMode();
    void fillVRPopUp();
    void updateActionButtons();
    void titleEditingEnded(const QString &text);

    // Merge point for the audio-track and subtitle pop-up windows (MediaItemTrackControls, built from
    // this view and audioButton()/subtitleButton()): called by every fill right after the thumbnail,
    // so the controls are created on the first call and refreshed by each later one. Empty until
    // they are plugged in.
    void plugTrackControls();

    MediaItemViewCtrPtr m_row;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_thumbnailHovered = false;
    bool m_filling = false;
    int m_appliedViewType = -1;
    QString m_thumbnailIllustration;
    QString m_statusImageSlice;
    QList<VRModeMenuModel::Entry> m_shownVREntries;
    ObserverToken m_themeObserver;

    QWidget *m_thumbnail = nullptr;
    QLabel *m_upperLock = nullptr;
    QLabel *m_lowerLock = nullptr;
    QLabel *m_editFlag = nullptr;
    MGHoverButton *m_playButton = nullptr;
    BXEditTitle *m_title = nullptr;
    QWidget *m_sourceBox = nullptr;
    QWidget *m_targetBox = nullptr;
    QLabel *m_sourceCaption = nullptr;
    QLabel *m_targetCaption = nullptr;
    QLabel *m_arrow = nullptr;
    MGHoverButton *m_formatButton = nullptr;
    QHBoxLayout *m_paramTools = nullptr;
    QWidget *m_editBox = nullptr;
    QBoxLayout *m_editBoxLayout = nullptr;
    MGHoverButton *m_trimButton = nullptr;
    MGHoverButton *m_cropButton = nullptr;
    MGHoverButton *m_effectButton = nullptr;
    MGHoverButton *m_subtitleEditButton = nullptr;
    MGHoverButton *m_metadataButton = nullptr;
    MGHoverButton *m_compressButton = nullptr;
    QStackedWidget *m_displayBox = nullptr;
    QWidget *m_subTitleView = nullptr;
    QWidget *m_progressPage = nullptr;
    MGPullDownButton *m_audioButton = nullptr;
    // Bound to one row: replaced with the row.
    std::unique_ptr<MediaItemTrackControls> m_trackControls;
    MGPullDownButton *m_subtitleButton = nullptr;
    CustomPopUpButton *m_vrPopUp = nullptr;
    CustomerProgressView *m_progressBar = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_statusImage = nullptr;
    QLabel *m_statusLabel = nullptr;
    MGHoverButton *m_startButton = nullptr;
    MGHoverButton *m_cancelButton = nullptr;
    MGHoverButton *m_deleteButton = nullptr;
    QLabel *m_smartBadge = nullptr;
};
