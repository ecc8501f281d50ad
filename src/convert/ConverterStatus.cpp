/*
 * Classifies the status of a conversion row and turns task states and remaining seconds into what
 * the row shows. The tests compare whole values, not bits, so two statuses combined match none of
 * the named ones.
 */
#include "ConverterStatus.h"

#include "Localizer.h"

namespace ConverterStatus {

bool isFinished(int status)
{
    return status == Failed || status == Successful || status == AddToiTunesFailed || status == Finished
        || status == Canceled;
}

bool isRunning(int status)
{
    return status == Waiting || status == Converting || status == AddingToiTunes;
}

bool isPaused(int status)
{
    return status == Paused;
}

bool isWaiting(int status)
{
    return status == Waiting;
}

bool isBusy(int status)
{
    return isRunning(status) || isPaused(status);
}

// A value not listed here, such as 256 (ExportingChapters), shows the button.
bool canShowActionButton(int status)
{
    switch (status) {
    case Waiting:
    case Converting:
    case Paused:
    case AddingToiTunes:
    case Canceling:
    case Deleting:
        return false;
    default:
        return true;
    }
}

// exportToiTunesState counts in state 7 alone: (7, 2) gives 128, while (6, 2) still gives 8.
int fromTaskState(int taskState, int exportToiTunesState)
{
    switch (taskState) {
    case 1:
    case 4:
        return Paused;
    case 2:
    case 3:
        return Converting;
    case 5:
        return Ready;
    case 6:
        return Failed;
    case 7:
        return exportToiTunesState == 2 ? AddToiTunesFailed : Successful;
    default:
        return Ready;
    }
}

int fromMergeTaskState(int taskState)
{
    switch (taskState) {
    case 1:
    case 4:
        return Paused;
    case 6:
        return Failed;
    case 7:
        return Successful;
    default:
        return Ready;
    }
}

QString remainingTimeText(unsigned seconds)
{
    // 63 s is the first value that rounds above 1.0: 63 / 60 is 1.05, shown as 1.1, while 62 s
    // would read 1.0.
    if (seconds >= 63)
        return Localizer::string(QStringLiteral("%0.1f min left"))
            .replace(QStringLiteral("%0.1f"), QString::number(seconds / 60.0, 'f', 1));
    if (seconds >= 60)
        return Localizer::string(QStringLiteral("1 min left"));
    if (seconds >= 2)
        return Localizer::string(QStringLiteral("%d s left")).replace(QStringLiteral("%d"), QString::number(seconds));
    return Localizer::string(QStringLiteral("1 s left"));
}

} // namespace ConverterStatus
