#pragma once

#include <functional>

// Hands work to the main (GUI) thread. Engines and worker queues call these before they touch
// anything a view reads.
//
// Main-thread work never runs on another thread. When there is no application object to run it (none
// yet, or it is being destroyed), work posted from another thread is dropped; on the process's main
// thread it runs at once.

// Runs fn at once when called on the main thread, otherwise queues it on the main thread's event
// loop and returns without waiting.
void dispatchOnMainThread(std::function<void()> fn);

// Runs fn on the main thread and returns when it has run. Called on the main thread it runs inline,
// so it never deadlocks there. Returns without running fn when the application object goes away
// before the main thread gets to it.
void dispatchOnMainThreadBlocking(const std::function<void()> &fn);

// True when the caller runs on the thread of the application object.
bool isMainThread();

// Runs fn once on the main thread while the current application object is being destroyed, when the
// libraries the process uses are still whole; the last one registered runs first. Owners of
// process-wide objects with worker threads use it to stop them in time. Without an application
// object fn is dropped.
void runWhenTheApplicationEnds(std::function<void()> fn);

// Called on the main thread when the application object is being destroyed (its event loop will not
// run again): work posted from then on is dropped, and callers waiting in dispatchOnMainThreadBlocking
// return. A new application object calls openMainThreadDispatch() to accept work again.
void closeMainThreadDispatch();
void openMainThreadDispatch();
