#pragma once

class QProcess;

// Makes the program a QProcess starts end with this process, however this process ends (killed with
// SIGKILL included): the kernel sends the program SIGKILL when its parent goes. A program that finds
// its parent gone already by the time it starts does not run at all.
//
// The kernel watches the THREAD that started the program, not the whole process: start the QProcess
// on a thread that outlives the program (the main thread, or a worker that waits for the program's
// end before it returns), never on a pool thread that may end while the program runs.
//
// Set before start(); it takes the process's child modifier, so it does not combine with another.
// Not for startDetached(): a detached program is meant to outlive this process. Nor does the signal
// survive the start of a set-user-ID program (pkexec): the system clears it there.
void endWithThisProcess(QProcess &process);
