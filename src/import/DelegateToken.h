#pragma once

#include <memory>

// A base for delegates that are called later from queued work: the caller keeps the token's weak
// reference and skips the call once the delegate is gone. Copies get their own token.
class DelegateToken
{
public:
    DelegateToken() = default;
    DelegateToken(const DelegateToken &) { }
    DelegateToken &operator=(const DelegateToken &) { return *this; }
    virtual ~DelegateToken() = default;

    std::weak_ptr<const void> lifetimeToken() const { return m_alive; }

private:
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};
