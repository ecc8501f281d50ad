#pragma once

#include <QString>
#include <QVariantMap>

// What a NotificationCenter delivers: a name, the sender (compared by address only, never
// dereferenced by the centre) and optional user info.
struct Notification
{
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
};
