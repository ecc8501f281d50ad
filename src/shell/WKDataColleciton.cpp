#include "WKDataColleciton.h"

#include "UserDefaults.h"

#include <QVariantMap>

#include <mutex>

namespace {

// One read-modify-write of the dictionaries at a time, whichever instance makes it.
std::mutex &countersMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

WKDataColleciton::WKDataColleciton(UserDefaults &defaults)
    : m_defaults(defaults)
{
}

WKDataColleciton &WKDataColleciton::share()
{
    static WKDataColleciton instance(UserDefaults::standard());
    return instance;
}

void WKDataColleciton::commIncreaseDataCollect(const QString &, const QString &) { }

void WKDataColleciton::autoCreatedIncreaseDataCollect(const QString &name, const QString &key)
{
    if (name.isEmpty() || key.isEmpty())
        return;
    std::lock_guard lock(countersMutex());
    QVariantMap counters = m_defaults.dictionaryForKey(kCountersKey);
    QVariantMap keys = counters.value(name).toMap();
    keys.insert(key, keys.value(key).toLongLong() + 1);
    counters.insert(name, keys);
    m_defaults.setObject(kCountersKey, counters);
}

void WKDataColleciton::customStringDataCollect(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return;
    std::lock_guard lock(countersMutex());
    QVariantMap texts = m_defaults.dictionaryForKey(kTextsKey);
    texts.insert(name, value);
    m_defaults.setObject(kTextsKey, texts);
}

qint64 WKDataColleciton::counter(const QString &name, const QString &key) const
{
    return m_defaults.dictionaryForKey(kCountersKey).value(name).toMap().value(key).toLongLong();
}
