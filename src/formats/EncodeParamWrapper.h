#pragma once

#include "RulePredicate.h"

#include <QString>

#include <cstdint>
#include <optional>

struct tagEncodeParamEx;

// A read-only view of an encoding record under the names the rule conditions use. It never owns
// the record: the caller keeps the record alive while the view is used. Every property is 0 while
// the view has no record, so every numeric condition then compares against 0.
//
// Bit rates are in bits per second, as the record holds them: a condition comparing videobitrate
// with 1000000 tests one megabit per second.
class EncodeParamWrapper
{
public:
    EncodeParamWrapper() = default;
    explicit EncodeParamWrapper(const tagEncodeParamEx *param)
        : m_param(param)
    {
    }

    void setEncodeParam(const tagEncodeParamEx *param) { m_param = param; }
    const tagEncodeParamEx *encodeParam() const { return m_param; }

    std::uint32_t width() const;
    std::uint32_t height() const;
    double framerate() const;
    std::uint32_t videobitrate() const;
    std::uint32_t samplerate() const;
    std::uint32_t channel() const;
    std::uint32_t audiobitrate() const;

    // The property of that exact name ("width", "framerate", ...); nothing for any other name.
    std::optional<double> valueForKey(const QString &key) const;
    // valueForKey as a lookup for RulePredicate; valid while this view lives.
    RulePredicate::KeyLookup lookup() const;

private:
    const tagEncodeParamEx *m_param = nullptr;
};
