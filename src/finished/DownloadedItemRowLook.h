#pragma once

#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

class DownloadedItem;

// What a finished-item row shows for its record: which side (file details or running task), every
// text, which controls show, the slice names of its icons and the layout its action strip takes. It is
// worked out from the record alone (plus whether the file is on disk), so the row widget only draws it
// and the rules can be checked without a display. Colours are theme colour names; slices are names of
// the main skin sheet unless said otherwise.
//
// Display types: 1 the download library, 2 the converted list, 3 convert-after-download, 4 the
// device-transfer list. Task statuses: 0 none, 1 waiting, 2 running, 3 paused, 4 finished, 5 failed.
struct DownloadedItemRowLook
{
    enum class Side { Information, Task };
    // The layouts of the action strip (DownloadedActionViewCtrl).
    enum class ActionLayout { Downloaded, OnlyDelete, Converter, ConverterFinish, Convertering };

    Side side = Side::Information;

    // The information side.
    QString title;
    QString timeText;
    QString sizeText;
    QString typeText;
    bool resolutionVisible = false;
    QString resolutionText;
    bool fileExists = false;
    QString fileStateSlice;
    bool showFinderVisible = false;
    // The thumbnail file to show; when empty (or not loaded yet) the illustration slice stands in.
    QString thumbnailPath;
    QString defaultThumbnailSlice;
    bool resultVisible = false;
    QString resultText;
    QString resultSlice;
    QString resultColor;
    // What the result's mark says: the task went through, went through short of something (a transfer
    // whose tags could not be updated, a download the library could not record), or failed.
    enum class ResultMark { None, Done, DoneWithWarning, Failed };
    ResultMark resultMark = ResultMark::None;

    // The start button (convert or transfer), the pause and the cancel buttons.
    bool startVisible = false;
    QString startTitle;
    bool pauseVisible = false;
    bool cancelVisible = true;

    // The task side.
    QString percentText;
    int progress = 0;
    QString statusText;
    QString secondStatusText;

    ActionLayout actionLayout = ActionLayout::Downloaded;

    // The look of a record. An unknown display type keeps the button rules of the previous type, as
    // the row does; here that is type 1's.
    static DownloadedItemRowLook of(const DownloadedItem &record, int displayType, bool fileExists,
                                    bool isTaskNeedCancle);
    // The theme colour of a failure's words and counts: a colour of its own, apart from a success's
    // (color_A26EEA) and from the accent of selections and links.
    static QString failedColor();
    // What the row says of its task, as it shows it: the running task's status, else its result when
    // shown (empty when the row says nothing of a task).
    QString shownStatus() const;
    // The result mark's name for assistive tools ("Done", "Done with a warning", "Failed"; empty for none).
    QString resultMarkName() const;
    // What a screen reader is told of the task: the shown status after the mark's name, when a mark shows.
    QString accessibleStatus() const;

    // The buttons of the action strip in a layout, from its right end leftwards, and where they sit in a
    // strip of that size.
    enum class ActionButton { Delete, Stop, Pause, Transfer, Converter };
    static QList<QPair<ActionButton, QRectF>> actionButtonFrames(ActionLayout layout, qreal stripWidth,
                                                                 qreal stripHeight);
    // How far from the row's right end the strip's leftmost button of a layout reaches.
    static qreal actionStripReach(ActionLayout layout);

    // Where a row puts the result of its task, in the row's coordinates (y down): its 16-point mark and
    // its text. After the details, on their line, when the whole text fits before `right`; else on a
    // line of its own under them, starting where the details start (the title and the details then move
    // up: titleTop, detailsTop). The text's rectangle is as wide as the text, and ends at `right` only
    // where even its own line is too short for it (the text is then cut).
    struct ResultPlace
    {
        QRectF mark;
        QRectF text;
        bool ownLine = false;
    };
    static ResultPlace placeResult(qreal detailsLeft, qreal detailsEnd, qreal right, qreal textWidth);
    static qreal titleTop(bool resultOnOwnLine) { return resultOnOwnLine ? 5 : 12; }
    static qreal detailsTop(bool resultOnOwnLine) { return resultOnOwnLine ? 33 : 47; }

    // The strip's frame in a row of that width (points, y down): the right 270 points, 81 high (117
    // for a collapsed playlist header).
    static QRectF actionViewFrame(qreal rowWidth, bool collapsedPlaylistHeader = false);
    // The start of the fly-to animation of a transfer, in the row's coordinates (y down).
    static QRectF aminStartFrame(qreal rowWidth, qreal rowHeight);
    // Where the show-in-Finder button goes after a title field: at the field's end while editing or
    // when the text is wider than the field, else 10 points after the text.
    static qreal showFileButtonX(qreal titleX, qreal titleWidth, qreal textWidth, bool editing);
};
