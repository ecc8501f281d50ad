#pragma once

#include <QString>

class UserDefaults;

// Named usage counters, counted by one per report under a counter name and a key. There is no
// promotion client on this system to hand them to, so they are kept in the user defaults
// ("UsageCounters": counter name -> key -> count; "UsageTexts": name -> the last text). Nothing
// reads them back and nothing leaves the machine.
//
// Any thread.
class WKDataColleciton
{
public:
    explicit WKDataColleciton(UserDefaults &defaults);

    // The instance over the standard user defaults, created on first use.
    static WKDataColleciton &share();

    // Reports of fixed words: deliberately not counted (the one live caller, a URL dragged onto
    // the download page, reports through here).
    void commIncreaseDataCollect(const QString &name, const QString &key);
    // Reports whose key is a value (a version, a size, a reason): one more under name/key.
    // An empty name or key counts nothing.
    void autoCreatedIncreaseDataCollect(const QString &name, const QString &key);
    // A free text under a name (the last one is kept).
    void customStringDataCollect(const QString &name, const QString &value);

    qint64 counter(const QString &name, const QString &key) const;

    static inline const QString kCountersKey = QStringLiteral("UsageCounters");
    static inline const QString kTextsKey = QStringLiteral("UsageTexts");

private:
    UserDefaults &m_defaults;
};
