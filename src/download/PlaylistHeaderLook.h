#pragma once

#include <QString>

class DownloadNode;

// What the header row of a collapsed playlist in the download library shows: its two titles, the
// number of items, and the state of the conversions its items run ("Total: %dTasks", "Failed: %dTasks",
// a waiting animation). Worked out from the nodes alone, so the widget only draws it.
struct PlaylistHeaderLook
{
    QString firstTitle; // the playlist's name
    QString secondTitle; // the first shown item's name; empty without items
    int total = 0; // the items shown
    int waiting = 0;
    int running = 0;
    int failed = 0;
    // The task line: "Total: %dTasks" with the item count while nothing runs or waits, else with the
    // number waiting.
    QString taskInfo;
    QString failedInfo; // "Failed: %dTasks" when something failed (drawn in orange)
    bool animationVisible = false; // something waits

    // The look of the header row whose node is node (a shown item of a playlist group).
    static PlaylistHeaderLook of(const DownloadNode &node);
};
