#pragma once

#include "DownloadedActionDelegate.h"
#include "DownloadedItemRowLook.h"
#include "ObserverToken.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ConvertDialogs;
class DownloadNode;
class DownloadedActionViewCtrl;
class DownloadedItem;
class DownloadedItemViewCtrlDelegate;
class QAbstractButton;
class QLineEdit;
class SkinButton;

// The row of every list of finished media files: one node's record drawn as a thumbnail, the title
// (editable in place), the file's state and details, or the progress of its follow-up task; a
// show-in-file-manager button, and the start, pause and cancel buttons of the task. What it shows is
// DownloadedItemRowLook's rule for the record and the display type (1 download library, 2 converted
// list, 3 convert-after-download, 4 device transfer).
//
// A list may draw many records with one row (set the node, render), and give the row under the mouse
// its action strip and play button (addActionView, addPlayBtn). The row is the strip's delegate and
// turns its codes into messages to its own delegate.
class DownloadedItemViewCtrl : public QWidget, public DownloadedActionDelegate
{
    Q_OBJECT
public:
    using Node = std::shared_ptr<DownloadNode>;
    using FileCheck = std::function<bool(const QString &path)>;
    using ThumbnailSource = std::function<QImage(const QString &path)>;
    using Revealer = std::function<void(const QString &path)>;
    using TrashMover = std::function<bool(const QString &path, QString *error)>;

    static constexpr int kRowHeight = 81;

    explicit DownloadedItemViewCtrl(QWidget *parent = nullptr);
    explicit DownloadedItemViewCtrl(const Node &node, QWidget *parent = nullptr);
    ~DownloadedItemViewCtrl() override;

    // --- Collaborators (each has a working default) -------------------------------------------------
    DownloadedItemViewCtrlDelegate *delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(DownloadedItemViewCtrlDelegate *delegate) { delegate_ = delegate; }
    // Whether a record's file is on disk (default: asks the file system).
    void setFileCheck(FileCheck check) { fileCheck_ = std::move(check); }
    // The picture of a thumbnail file, null while it is not at hand (default: reads it).
    void setThumbnailSource(ThumbnailSource source) { thumbnailSource_ = std::move(source); }
    // Shows a file in the file manager (default: FileOperations).
    void setRevealer(Revealer revealer) { revealer_ = std::move(revealer); }
    // Moves a file to the trash (default: FileOperations::moveToTrash).
    void setTrashMover(TrashMover mover) { trashMover_ = std::move(mover); }
    // Where the row tells the user what went wrong (default: nobody).
    void setDialogs(ConvertDialogs *dialogs) { dialogs_ = dialogs; }

    // --- What it shows ------------------------------------------------------------------------------
    Node downloadNode() const { return node_.lock(); }
    // Shows another node (null: an empty row) and redraws; an attached strip follows.
    void setDownloadNode(const Node &node);
    int displayType() const { return displayType_; }
    // 1 to 4; the row redraws for the type.
    void setDisplayType(int type);
    bool isTaskNeedCancle() const { return isTaskNeedCancle_; }
    void setIsTaskNeedCancle(bool on);
    // Redraws every field from the node's record (as the node's task reports changes).
    void displayViewCtroller();
    const DownloadedItemRowLook &look() const { return look_; }
    // The information side shows (the play button may sit on it).
    bool showPlayButton() const { return showPlayButton_; }
    // The thumbnail is an illustration, not the file's own picture.
    bool isDefaultThumbnail() const { return isDefautThum_; }
    void setThumbnail(const QImage &image);
    // The row is selected in its table: its texts take the selection's text colour.
    void setHighlighted(bool on);
    // The strip's layout whatever the record says (a list that offers fewer actions); none: the
    // record's.
    void setFixedActionLayout(std::optional<DownloadedItemRowLook::ActionLayout> layout);

    // --- The strip and the play button of the row under the mouse ---------------------------------
    // Puts the list's strip on this row (the row becomes its delegate) at the right end.
    void addActionView(DownloadedActionViewCtrl *strip);
    // Places the attached strip again and gives it the layout the record asks for.
    void resetActionView();
    DownloadedActionViewCtrl *actionView() const;
    // Puts the list's play button over the thumbnail; takes it away while the task side shows.
    void addPlayBtn(QAbstractButton *button);

    // --- Pieces the lists use -----------------------------------------------------------------------
    QLineEdit *getTitleTxtField() const { return titleField_; }
    // Makes the title editable and gives it the focus; the end of editing is reported by changeDidEnd.
    void beginTitleEditing();
    bool isEditingTitle() const { return editing_; }
    SkinButton *showFinderButton() const { return showFinderBtn_; }
    SkinButton *satrtTaskButton() const { return startBtn_; }
    SkinButton *pauseButton() const { return pauseBtn_; }
    SkinButton *cancelButton() const { return cancelBtn_; }
    // Where a transfer's fly-to animation starts, in window coordinates.
    QRect getAminStartFrame() const;
    // Reveals the record's file in the file manager when it is there.
    void showInFinder();
    // Moves a file to the trash by the library's road (DownloadedItem::moveFileToTrash): what is not a
    // regular file, and a file the Trash refuses, stays where it is (never removed outright) and the user
    // is told; returns whether nothing was left. Nothing happens (and true is returned) for an empty
    // path or a missing file.
    bool deleteFileToTrash(const QString &path);

    // DownloadedActionDelegate: 1 Delete, 2 Converter, 3 transfer; other codes do nothing.
    void downloadedActionChangedWithType(DownloadedActionViewCtrl &strip, int type) override;

    // Where the result's text (a transfer's reason of failure) is drawn, and the text as drawn: after the
    // details, or on a line of its own under them when it does not fit there; it ends before the row's
    // start button or the action strip's buttons, and is cut only where even its own line is too short.
    QRectF resultTextRect() const;
    QString shownResultText() const;
    // Where the result's mark is drawn (before its text).
    QRectF resultMarkRect() const;
    // The result has a line of its own (the title and the details move up).
    bool resultOnOwnLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void theme();
    void layoutChildren();
    void endTitleEditing(bool keep);
    QRectF titleRect() const;
    bool startButtonShown() const;
    QRect startButtonFrame() const;
    DownloadedItemRowLook::ActionLayout actionLayout() const;
    DownloadedItemRowLook::ResultPlace resultPlace() const;
    QRectF thumbnailRect() const;
    void send(void (DownloadedItemViewCtrlDelegate::*message)(DownloadedItemViewCtrl &, const Node &));

    std::weak_ptr<DownloadNode> node_;
    int displayType_ = 1;
    bool isTaskNeedCancle_ = true;
    bool showPlayButton_ = true;
    bool isDefautThum_ = true;
    bool editing_ = false;
    bool highlighted_ = false;
    std::optional<DownloadedItemRowLook::ActionLayout> fixedActionLayout_;
    QString titleBeforeEditing_;
    DownloadedItemRowLook look_;
    QImage thumbnail_;

    DownloadedItemViewCtrlDelegate *delegate_ = nullptr;
    ConvertDialogs *dialogs_ = nullptr;
    FileCheck fileCheck_;
    ThumbnailSource thumbnailSource_;
    Revealer revealer_;
    TrashMover trashMover_;

    QLineEdit *titleField_ = nullptr;
    SkinButton *showFinderBtn_ = nullptr;
    SkinButton *startBtn_ = nullptr;
    SkinButton *pauseBtn_ = nullptr;
    SkinButton *cancelBtn_ = nullptr;
    QPointer<DownloadedActionViewCtrl> actionCtrl_;
    QPointer<QAbstractButton> playBtn_;
    ObserverToken themeObserver_;
};
