#pragma once

#include <functional>

// Hands work to the main (GUI) thread. Engines and worker queues call these before they touch
// anything a view reads.

// Runs fn at once when called on the main thread, otherwise queues it on the main thread's event
// loop and returns without waiting.
void dispatchOnMainThread(std::function<void()> fn);

// Runs fn on the main thread and returns when it has run. Called on the main thread it runs inline,
// so it never deadlocks there.
void dispatchOnMainThreadBlocking(const std::function<void()> &fn);

// True when the caller runs on the thread of the application object.
bool isMainThread();
