#pragma once

// What the failure pages ask of their owner. Both messages are optional.
class ConnectFailedDelegate
{
public:
    virtual ~ConnectFailedDelegate() = default;
    virtual void reconnectDevice() { }
    virtual void switchDevice() { }
};
