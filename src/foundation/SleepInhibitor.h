#pragma once

// Keeps the system awake while it lives: destroying it releases the inhibition. Made by
// PowerManager::inhibitSleep; owned by whoever needs the system awake (a running conversion queue).
class SleepInhibitor
{
public:
    virtual ~SleepInhibitor() = default;
    // True once the system has granted the inhibition (the grant arrives asynchronously).
    virtual bool isHeld() const = 0;
};
