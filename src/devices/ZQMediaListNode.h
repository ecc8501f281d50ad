#pragma once

#include "IMediaFolder.h"
#include "ZQMediaNode.h"

#include <QList>
#include <QString>

#include <memory>

// An album of media found on a device: its title, the framework folder it was built from, and its
// media in the framework's order. Built whole and then only read.
class ZQMediaListNode
{
public:
    QString listTitle;
    IMediaFolderPtr deviceListNode;
    QList<ZQMediaNodePtr> mediaItems;
};

using ZQMediaListNodePtr = std::shared_ptr<ZQMediaListNode>;
