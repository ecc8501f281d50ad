#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// A file the media browser hands to the import: its path and the title to show for it.
struct MediaAdderInfo
{
    QString urlString;
    QString displayName;
    friend bool operator==(const MediaAdderInfo &, const MediaAdderInfo &) = default;
};

using MediaAdderInfoList = QList<MediaAdderInfo>;
