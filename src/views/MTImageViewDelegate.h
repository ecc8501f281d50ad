#pragma once

// Told when the pointer enters or leaves a row thumbnail. Not owned.
class MTImageViewDelegate
{
public:
    virtual ~MTImageViewDelegate() = default;
    virtual void mtImageViewMouseEntered() { }
    virtual void mtImageViewMouseExited() { }
};
