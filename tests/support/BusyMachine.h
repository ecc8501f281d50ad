#pragma once

// The bound of a wait for work that takes a second or two on an idle machine: hops between a worker
// thread and the main thread, timers, a player's or a window's start. With the sanitizers on a machine
// busy several times over (the test command run beside other work) it takes many seconds. A wait ends
// as soon as its state comes, so the bound costs a passing run nothing.
constexpr int kBusyMachineWait = 60000;
