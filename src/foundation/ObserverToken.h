#pragma once

#include <functional>
#include <utility>

// Keeps an observation alive: the observer is removed when the token is destroyed or reset. Move-only,
// so exactly one owner decides when the observation ends. A default-constructed token observes nothing.
class ObserverToken
{
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> remove)
        : m_remove(std::move(remove))
    {
    }
    ObserverToken(ObserverToken &&other) noexcept
        : m_remove(std::exchange(other.m_remove, nullptr))
    {
    }
    ObserverToken &operator=(ObserverToken &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_remove = std::exchange(other.m_remove, nullptr);
        }
        return *this;
    }
    ObserverToken(const ObserverToken &) = delete;
    ObserverToken &operator=(const ObserverToken &) = delete;
    ~ObserverToken() { reset(); }

    // Ends the observation now; the observer gets nothing afterwards. Safe to call more than once.
    void reset()
    {
        if (auto remove = std::exchange(m_remove, nullptr))
            remove();
    }
    bool isActive() const { return static_cast<bool>(m_remove); }

private:
    std::function<void()> m_remove;
};
