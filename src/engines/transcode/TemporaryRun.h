#pragma once

#include "NameHold.h"

#include <QString>
#include <QStringList>

// The files a conversion run makes beside its output, and the hold that keeps them while the run
// lives. Every such file is hidden and named after the run's tag: the worker's output and side files
// (ConvertArgumentBuilder::temporaryPathFor, "<folder>/.<title>.<tag>.part<ext>"), and whatever a run
// names after one of those ("<that name>.<more>": a scratch list, a cut cue file, the statistics of a
// first pass). A run takes its tag from begin() before it makes any of them, and holds it (NameHold)
// until it lets go, after the last of them is gone.
//
// A run that ended without cleaning up (killed, crashed, a power loss) holds nothing: the start-up
// sweep of the next instance (removeLeftovers) takes every file of it, and leaves the files of the
// runs that another instance on this home still holds, paused ones included.
class TemporaryRun
{
public:
    TemporaryRun() = default; // no run
    TemporaryRun(TemporaryRun &&) noexcept = default;
    TemporaryRun &operator=(TemporaryRun &&) noexcept = default;

    // A new run: a fresh tag, held from here on. Should the hold not be made (no locks folder), the
    // run goes on unheld and says so in the log.
    static TemporaryRun begin();

    const QString &tag() const { return m_tag; }
    bool isHeld() const { return m_hold.isHeld(); }
    // Lets go of the run; its files must be gone (or in place) by now.
    void end();

    // Whether a file name has the shape of a run's file.
    static bool isTemporaryName(const QString &fileName);
    // Removes, from each folder (not below it), the files of the runs no running instance holds (this
    // one included). Blocks on the file system: off the main thread. Answers how many were removed.
    static int removeLeftovers(const QStringList &folders);

private:
    QString m_tag;
    NameHold m_hold;
};
