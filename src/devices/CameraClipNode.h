#pragma once

#include "IM_MediaItem.h"
#include "ZQMediaNode.h"

#include <QList>

class cameraMediaItem;

// A camcorder clip as a row of the device lists: a media node whose file is already on this computer
// and that carries the clip's loaded media item, so a ticked row can go to the conversion list as it is.
class CameraClipNode : public ZQMediaNode
{
public:
    explicit CameraClipNode(IM_MediaItemPtr clip);

    const IM_MediaItemPtr &clip() const { return m_clip; }

    // The loaded clip of a row, or null for a row of a phone.
    static IM_MediaItemPtr clipOf(const ZQMediaNodePtr &node);
    // The rows of a camcorder's loaded clips, in the camcorder's order (empty before its clips load).
    static QList<ZQMediaNodePtr> mediaNodeArray(const cameraMediaItem &camera);

private:
    const IM_MediaItemPtr m_clip;
};
