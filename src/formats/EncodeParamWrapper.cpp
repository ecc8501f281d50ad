/*
 * Answers a rule predicate's keys with numbers from an encoding record. The callable from lookup()
 * passes each key to valueForKey(), which picks the matching getter; the getters read the record
 * through m_param and give 0 when it is null.
 */
#include "EncodeParamWrapper.h"

#include "tagEncodeParamEx.h"

std::uint32_t EncodeParamWrapper::width() const
{
    return m_param ? std::uint32_t(m_param->VideoParam.VideoWidth) : 0;
}

std::uint32_t EncodeParamWrapper::height() const
{
    return m_param ? std::uint32_t(m_param->VideoParam.VideoHeight) : 0;
}

double EncodeParamWrapper::framerate() const
{
    return m_param ? m_param->VideoParam.VideoFramerate : 0;
}

std::uint32_t EncodeParamWrapper::videobitrate() const
{
    return m_param ? std::uint32_t(m_param->VideoParam.VideoBitrate) : 0;
}

std::uint32_t EncodeParamWrapper::samplerate() const
{
    return m_param ? std::uint32_t(m_param->AudioParam.AudioSampleRate) : 0;
}

std::uint32_t EncodeParamWrapper::channel() const
{
    return m_param ? std::uint32_t(m_param->AudioParam.AudioChnanel) : 0;
}

std::uint32_t EncodeParamWrapper::audiobitrate() const
{
    return m_param ? std::uint32_t(m_param->AudioParam.AudioBitrate) : 0;
}

// Keys match exactly, case included. An unknown key gives nullopt, but "width" without a record
// gives 0.0, the same as a stored zero.
std::optional<double> EncodeParamWrapper::valueForKey(const QString &key) const
{
    if (key == QLatin1String("width"))
        return width();
    if (key == QLatin1String("height"))
        return height();
    if (key == QLatin1String("framerate"))
        return framerate();
    if (key == QLatin1String("videobitrate"))
        return videobitrate();
    if (key == QLatin1String("samplerate"))
        return samplerate();
    if (key == QLatin1String("channel"))
        return channel();
    if (key == QLatin1String("audiobitrate"))
        return audiobitrate();
    return std::nullopt;
}

// The callable captures this, so the wrapper must outlive it. Values are read at each call, not
// when lookup() runs.
RulePredicate::KeyLookup EncodeParamWrapper::lookup() const
{
    return [this](const QString &key) { return valueForKey(key); };
}
