/*
 * Works out what a row shows from one record, a display type and two flags.
 * DownloadedItemRowLook::of first sets the buttons for the display type, then lets either
 * applyTask (statuses 1 to 3) or applyInformation (other statuses) adjust them, so that order
 * matters. The remaining members read the finished look to phrase its status, or are pure geometry
 * that works on sizes alone. The strip's button frames and its reach share one slot table, so a
 * change of button size or order carries through to both.
 */
#include "DownloadedItemRowLook.h"

#include "DownloadedItem.h"
#include "Localizer.h"
#include "TextFormatting.h"

#include <algorithm>
#include <cmath>

namespace {

// DownloadedItemRowLook is not a QObject, so an unqualified tr in this file, its methods included,
// resolves to this helper and not to QObject::tr.
QString tr(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

// A downloaded file without a real page address came from the user's disk: it gets the local icons.
bool isLocalOnly(const DownloadedItem &record)
{
    // A null string has size 0, and an address under six characters counts as none: "http:" is
    // local, "http:/" is not.
    return record.pageURL().isNull() || record.pageURL().size() < 6;
}

// Sets a starting point that the later steps may override: type 3 gets a visible start button
// here, and applyInformation hides it again once the status is 4. Types 1, 2 and unknown ones
// share the default branch, which leaves startTitle empty as constructed.
void applyButtonsOfType(DownloadedItemRowLook &look, int displayType, bool isTaskNeedCancle)
{
    switch (displayType) {
    case 3:
        look.startVisible = true;
        look.startTitle.clear();
        look.pauseVisible = true;
        look.cancelVisible = false;
        break;
    case 4:
        look.startVisible = true;
        look.startTitle = tr("Transfer");
        look.pauseVisible = false;
        look.cancelVisible = isTaskNeedCancle;
        break;
    default:
        look.startVisible = false;
        look.pauseVisible = false;
        look.cancelVisible = true;
        break;
    }
}

// A task that went through short of something: its own mark and colour, not those of a success.
void markDoneWithWarning(DownloadedItemRowLook &look)
{
    // Replaces the mark, slice and colour together but not the text. Call it after the plain
    // success values are set, or they would overwrite the warning.
    look.resultMark = DownloadedItemRowLook::ResultMark::DoneWithWarning;
    look.resultSlice = QStringLiteral("Slice-Result-Warning");
    look.resultColor = QStringLiteral("warningColor");
}

void applyInformation(DownloadedItemRowLook &look, const DownloadedItem &record, int type, bool exists)
{
    look.side = DownloadedItemRowLook::Side::Information;
    look.title = record.fileName();
    look.timeText = record.timeString();
    look.sizeText = convertSizeToMacOSString(record.videoSize());
    look.typeText = record.fileSuffix().toUpper();
    look.resolutionVisible = record.resolution() != 0;
    // A resolution of 0 means there is none to show; 1080 gives "1080" followed by the localized
    // "p".
    look.resolutionText = look.resolutionVisible ? QString::number(record.resolution()) + tr("p") : QString();

    // The local icons are for type 1; in the other lists a record without a page address keeps the
    // usual ones.
    const bool local = type == 1 && isLocalOnly(record);
    look.fileExists = exists;
    if (exists) {
        look.fileStateSlice = local ? QStringLiteral("Slice-picture-1063_") : QStringLiteral("Slice-picture-1055_");
        look.showFinderVisible = type != 4;
    } else {
        look.fileStateSlice = local ? QStringLiteral("Slice-picture-1065_") : QStringLiteral("Slice-picture-1057_");
        look.showFinderVisible = false;
    }

    switch (record.taskStatus()) {
    case 4:
        look.resultSlice = QStringLiteral("mainform-461");
        look.resultColor = QStringLiteral("color_A26EEA");
        look.resultMark = DownloadedItemRowLook::ResultMark::Done;
        if (type == 3) {
            look.resultText = tr("Converter successfully");
            const QString converted = record.covertedFilePath();
            const qsizetype dot = converted.lastIndexOf(QLatin1Char('.'));
            const qsizetype slash = converted.lastIndexOf(QLatin1Char('/'));
            // The dot has to come after the last slash to start a suffix: "/out/clip.mp4" (dot 9,
            // slash 4) gives "MP4", while "/a.b/clip" (dot 2, slash 4) gives nothing. An empty
            // path gives -1 for both and so an empty text too.
            look.typeText = dot > slash ? converted.mid(dot + 1).toUpper() : QString();
        } else if (type == 4) {
            // A transfer done all the same says what it could not do (its tags not updated).
            const QString note = record.taskStateStr();
            look.resultText = note.isEmpty() ? tr("Transfer successfully") : note;
            if (!note.isEmpty())
                markDoneWithWarning(look);
        }
        look.startVisible = false;
        look.resultVisible = type != 1;
        // What the finish left to say (the library could not record the download) is said on every list.
        if (!record.taskFinishStr().isEmpty()) {
            // Replaces any text set above, a transfer's note included, and shows the result even
            // for type 1, where the line on visibility has just hidden it.
            look.resultText = record.taskFinishStr();
            look.resultVisible = true;
            markDoneWithWarning(look);
        }
        break;
    case 5:
        look.resultColor = DownloadedItemRowLook::failedColor();
        look.resultSlice = QStringLiteral("mainform-462");
        look.resultMark = DownloadedItemRowLook::ResultMark::Failed;
        if (type == 3) {
            look.resultText = tr("Convert Failed");
            look.startVisible = true;
        } else if (type == 4) {
            // A transfer that failed says why (when it knows) and can be tried again.
            const QString reason = record.taskStateStr();
            look.resultText = reason.isEmpty() ? tr("Failed to transfer file.") : reason;
            look.startVisible = true;
            look.startTitle = tr("Retry");
        }
        // For type 1 the mark, slice and colour are filled in although the result stays hidden, so
        // readers of the look must test resultVisible before they use them.
        look.resultVisible = type != 1;
        if (type == 1)
            look.startVisible = false;
        break;
    default:
        // Reached for status 0 and values outside the known ones, as of() sends 1 to 3 to
        // applyTask.
        look.resultVisible = false;
        if (type == 4)
            look.startVisible = true;
        // What the finish of the download left to say (the library could not record it) shows too.
        if (!record.taskFinishStr().isEmpty()) {
            look.resultText = record.taskFinishStr();
            look.resultVisible = true;
            markDoneWithWarning(look);
        }
        break;
    }
    // Has to follow the switch, which may have turned the button on: a failed transfer whose file
    // is gone still gives its reason but offers no Retry.
    if (!exists)
        look.startVisible = false;
}

void applyTask(DownloadedItemRowLook &look, const DownloadedItem &record, int type, bool isTaskNeedCancle)
{
    look.side = DownloadedItemRowLook::Side::Task;
    look.title = record.fileName();
    // The start button belongs to the information side.
    look.startVisible = false;
    // Statuses 2 and 3 show the record's own progress. Status 1 takes the other branch, where 0%
    // and a waiting text stand in for whatever progress the record holds.
    if (record.taskStatus() > 1) {
        look.percentText = record.percentString();
        look.progress = record.percent();
        look.statusText = record.taskStateStr();
        if (type == 1)
            look.cancelVisible = true;
        else if (type == 4)
            look.cancelVisible = isTaskNeedCancle; // a running transfer can be stopped where the device allows
        // Comes after the record's own state text so that it wins while the task is paused.
        if (record.taskStatus() == 3)
            look.statusText = tr("Paused");
    } else {
        look.percentText = QStringLiteral("0%");
        look.progress = 0;
        if (type == 3) {
            look.statusText = tr("Waiting for convert...");
        } else if (type == 4) {
            look.statusText = tr("Waiting for transfer...");
            look.cancelVisible = isTaskNeedCancle;
        } else if (type == 1) {
            look.statusText = tr("Waiting for convert...");
            look.cancelVisible = true;
        }
    }
    const QString second = record.task2StateStr();
    // A second status of a single character counts as empty.
    look.secondStatusText = second.size() >= 2 ? second : QString();
}

DownloadedItemRowLook::ActionLayout actionLayoutOf(const DownloadedItem &record, int type, bool exists)
{
    using Layout = DownloadedItemRowLook::ActionLayout;
    const quint64 task = record.taskStatus();
    // A task under way decides the layout whatever the type or the file. The range must match the
    // one in of(), so that Convertering goes together with Side::Task.
    if (task >= 1 && task <= 3)
        return Layout::Convertering;
    // A failed record (status 5) gets OnlyDelete even when a file is on disk, since its Converter
    // button would need a finished one.
    if (type == 1 || type == 2)
        return exists && task != 5 ? Layout::Downloaded : Layout::OnlyDelete;
    if (type == 3)
        return task == 4 ? Layout::ConverterFinish : Layout::Converter;
    return Layout::Converter;
}

} // namespace

DownloadedItemRowLook DownloadedItemRowLook::of(const DownloadedItem &record, int displayType, bool fileExists,
                                                bool isTaskNeedCancle)
{
    DownloadedItemRowLook look;
    applyButtonsOfType(look, displayType, isTaskNeedCancle);
    const quint64 task = record.taskStatus();
    if (task >= 1 && task <= 3)
        applyTask(look, record, displayType, isTaskNeedCancle);
    else
        applyInformation(look, record, displayType, fileExists);
    // The picture stays while a task runs: both sides show it.
    look.thumbnailPath = record.thumbnailPath();
    look.defaultThumbnailSlice
        = record.isAudioFile() ? QStringLiteral("illustration-36_") : QStringLiteral("illustration-38_");
    // applyTask does not set this, so it is set here for both sides.
    look.fileExists = fileExists;
    look.actionLayout = actionLayoutOf(record, displayType, fileExists);
    return look;
}

QString DownloadedItemRowLook::failedColor()
{
    // The themes' orange-red for failures (their error colour). Not "orangeTextColor": that names the
    // accent now, a teal too near the green of a success to tell the two apart at a glance.
    return QStringLiteral("color_F9745F");
}

QString DownloadedItemRowLook::shownStatus() const
{
    // The side is tested first because applyTask leaves resultVisible false, which would otherwise
    // silence a running task.
    if (side == Side::Task)
        return statusText;
    return resultVisible ? resultText : QString();
}

QString DownloadedItemRowLook::resultMarkName() const
{
    // There is no default branch, so a compiler that warns about unhandled enum values points here
    // when a mark is added.
    switch (resultMark) {
    case ResultMark::Done:
        return tr("Done");
    case ResultMark::DoneWithWarning:
        return tr("Done with a warning");
    case ResultMark::Failed:
        return tr("Failed");
    case ResultMark::None:
        break;
    }
    return {};
}

QString DownloadedItemRowLook::accessibleStatus() const
{
    const QString status = shownStatus();
    if (side == Side::Task || !resultVisible || resultMark == ResultMark::None)
        return status;
    // A result can be visible without text: type 2 with status 4 reads just "Done". A transfer
    // that failed without a reason reads "Failed, Failed to transfer file." (both parts
    // localized).
    return status.isEmpty() ? resultMarkName() : resultMarkName() + QStringLiteral(", ") + status;
}

QList<QPair<DownloadedItemRowLook::ActionButton, QRectF>>
DownloadedItemRowLook::actionButtonFrames(ActionLayout layout, qreal stripWidth, qreal stripHeight)
{
    struct Slot
    {
        ActionButton button;
        bool shown;
        QSizeF size;
    };
    // Listed from the right end leftwards. Delete and Stop exclude each other, so one of them
    // takes the rightmost place in every layout.
    const Slot order[] = {
        {ActionButton::Delete, layout != ActionLayout::Convertering, QSizeF(16, 16)},
        {ActionButton::Stop, layout == ActionLayout::Convertering, QSizeF(26, 26)},
        {ActionButton::Pause, layout == ActionLayout::Convertering, QSizeF(26, 26)},
        {ActionButton::Transfer, layout == ActionLayout::ConverterFinish || layout == ActionLayout::Convertering,
         QSizeF(140, 28)},
        {ActionButton::Converter, layout == ActionLayout::Downloaded, QSizeF(90, 28)},
    };
    QList<QPair<ActionButton, QRectF>> frames;
    qreal right = stripWidth - 24;
    for (const Slot &slot : order) {
        if (!slot.shown)
            continue;
        // With a 270 by 81 strip and Downloaded, right starts at 246: Delete sits at x 230, right
        // becomes 218, and Converter sits at x 128. A hidden slot is skipped before right moves,
        // so it leaves no gap.
        const qreal x = right - slot.size.width();
        frames.append({slot.button, QRectF(QPointF(x, std::trunc((stripHeight - slot.size.height()) / 2)), slot.size)});
        right = x - 12;
    }
    return frames;
}

qreal DownloadedItemRowLook::actionStripReach(ActionLayout layout)
{
    // The row width of 0 is harmless: it affects the frame's x, and just the width and height are
    // used below.
    const QRectF strip = actionViewFrame(0);
    qreal left = strip.width() - 24;
    for (const auto &frame : actionButtonFrames(layout, strip.width(), strip.height()))
        left = std::min(left, frame.second.left());
    // Downloaded has its leftmost button at x 128, which gives 270 - 128 = 142; Convertering
    // reaches 240.
    return strip.width() - left;
}

DownloadedItemRowLook::ResultPlace DownloadedItemRowLook::placeResult(qreal detailsLeft, qreal detailsEnd, qreal right,
                                                                      qreal textWidth)
{
    // The mark, 4 points of space, then the text.
    constexpr qreal kMark = 16;
    constexpr qreal kTextOffset = 20;
    ResultPlace place;
    // An exact fit still counts: with detailsEnd 300 and right 400, a text 80 wide stays on the
    // line and one of 81 gets its own.
    if (detailsEnd + kTextOffset + textWidth <= right) {
        const qreal top = detailsTop(false);
        place.mark = QRectF(detailsEnd, top, kMark, kMark);
        place.text = QRectF(detailsEnd + kTextOffset, top, textWidth, 16);
        return place;
    }
    place.ownLine = true;
    const qreal top = detailsTop(true) + 22;
    place.mark = QRectF(detailsLeft, top, kMark, kMark);
    const qreal left = detailsLeft + kTextOffset;
    // The width drops to 0 when right lies before the text's start. textWidth must not be
    // negative, as std::clamp needs its upper bound to be no less than its lower one.
    place.text = QRectF(left, top, std::clamp<qreal>(right - left, 0, textWidth), 16);
    return place;
}

QRectF DownloadedItemRowLook::actionViewFrame(qreal rowWidth, bool collapsedPlaylistHeader)
{
    // The x is cut to a whole point, so a row 800.5 wide puts the strip at 530. A row narrower
    // than 270 gets a negative x.
    return QRectF(std::trunc(rowWidth - 270), 0, 270, collapsedPlaylistHeader ? 117 : 81);
}

QRectF DownloadedItemRowLook::aminStartFrame(qreal rowWidth, qreal rowHeight)
{
    // y = (height - 50) / 2 from the bottom, turned into a distance from the top.
    const qreal yUp = (rowHeight - 50) * 0.5;
    // A row 81 high gives yUp 15.5 and a top of 81 - 15.5 - 40 = 25.5.
    return QRectF(rowWidth - 210, rowHeight - yUp - 40, 40, 40);
}

qreal DownloadedItemRowLook::showFileButtonX(qreal titleX, qreal titleWidth, qreal textWidth, bool editing)
{
    if (editing)
        return titleX + titleWidth + 5;
    // With titleX 20 and a field 200 wide, a text of 150 puts the button at 180 and one of 201 at
    // 220. A text of exactly 200 is not wider, so it still gets the gap and gives 230.
    if (textWidth > titleWidth)
        return titleX + titleWidth;
    return titleX + textWidth + 10;
}
