#pragma once

// Lowers the calling thread's scheduling priority (its nice value) a few steps below the process's,
// once per thread; later calls on the same thread do nothing. Threads that probe, decode and draw
// thumbnails call it, so that on a busy machine the main thread, whose stalls the user sees, gets
// the processor first. They are not starved: a lower nice value only gives them a smaller share.
//
// Programs a lowered thread starts inherit its priority, so conversions are never started from one.
void lowerThreadPriorityForBackgroundWork();
