#pragma once

#include <QString>

// The status of one row of the conversion list: one bit value per row. Every list that shows
// conversions reads these values, so they are fixed.
namespace ConverterStatus {

enum Value : int {
    Ready = 1, // not converted (or reset)
    Waiting = 2, // queued
    Converting = 4,
    Failed = 8,
    Paused = 16,
    Successful = 32,
    AddingToiTunes = 64,
    AddToiTunesFailed = 128,
    ExportingChapters = 256,
    Finished = 512, // tested by isFinished, never set
    Canceling = 1024,
    Canceled = 2048,
    Deleting = 4096,
};

// 8, 32, 128, 512 or 2048.
bool isFinished(int status);
// 2, 4 or 64.
bool isRunning(int status);
bool isPaused(int status);
bool isWaiting(int status);
// Waiting, converting, paused or adding to iTunes: the row holds a place in a run.
bool isBusy(int status);
// NO while the row is in a run or being cancelled or deleted (2, 4, 16, 64, 1024, 4096).
bool canShowActionButton(int status);

// The row status for a queue task's state: 1 → 16, 2 → 4, 3 → 4, 4 → 16, 5 → 1, 6 → 8, 7 → 32 (128
// when the task's media-library export failed, export state 2), anything else → 1.
int fromTaskState(int taskState, int exportToiTunesState = 0);
// The status of the row a merge task ended on. It differs from the queue table in states 2 and 3
// (a merge that stopped while preparing or converting leaves its row ready).
int fromMergeTaskState(int taskState);

// The remaining-time text of a converting row: 63 s or more "%0.1f min left" (minutes), 60 to 62 s
// "1 min left", 2 to 59 s "%d s left", 0 and 1 s "1 s left". Localised.
QString remainingTimeText(unsigned seconds);

} // namespace ConverterStatus
