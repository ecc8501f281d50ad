#pragma once

// The progress badge of the application's icon, as the conversion list reports to it: how many
// conversions a run holds and when each one ends. The application shell implements it; the list
// works without one.
class ConvertDockProgress
{
public:
    virtual ~ConvertDockProgress() = default;

    // One more conversion joined the run.
    virtual void dockAddNumber(int count) { (void)count; }
    // A run of this many conversions starts (a merge counts its sources).
    virtual void dockReadyWithTotalTaskNumber(int count) { (void)count; }
    // One conversion (or one source of a merge) ended.
    virtual void dockFinishOneTask() { }
    // One conversion ended; the badge goes away once all of them have.
    virtual void dockFinishOneWithEndWhenAllFinished() { }
    virtual void dockFinishAllTask() { }
    virtual void dockEndConvert() { }
    // How far the conversions running now have come together, counted in conversions (two of them
    // half-way through: 1.0). Sent as they progress and after each one ends.
    virtual void dockRunningProgress(double done) { (void)done; }
};
