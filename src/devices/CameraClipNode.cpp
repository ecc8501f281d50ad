/*
 * Fills a media node once, in the constructor, from an already loaded clip, and later finds that
 * clip again behind a generic node by its dynamic type.
 */
#include "CameraClipNode.h"

#include "cameraMediaItem.h"

#include <QFileInfo>

CameraClipNode::CameraClipNode(IM_MediaItemPtr clip)
    : m_clip(std::move(clip))
{
    // Without a clip the node keeps the base class's values; mediaNodeArray leaves null clips out.
    if (!m_clip)
        return;
    const QString path = m_clip->mediaPath();
    const QFileInfo file(path);
    setTitle(m_clip->displayName().isEmpty() ? file.completeBaseName() : m_clip->displayName());
    setDevicePath(path);
    setLocalPath(path);
    setSize(file.size());
    setDuration(m_clip->length());
    const QDateTime created = m_clip->createAt();
    // The file's modification time stands in only when the clip has no valid creation time.
    setDateModify(created.isValid() ? created : file.lastModified());
    setArtworkPath(m_clip->thumbnailPath());
    setArtworkImage(m_clip->image());
}

IM_MediaItemPtr CameraClipNode::clipOf(const ZQMediaNodePtr &node)
{
    const auto *clipNode = dynamic_cast<const CameraClipNode *>(node.get());
    return clipNode ? clipNode->clip() : nullptr;
}

QList<ZQMediaNodePtr> CameraClipNode::mediaNodeArray(const cameraMediaItem &camera)
{
    QList<ZQMediaNodePtr> nodes;
    for (const IM_MediaItemPtr &clip : camera.mediaItems()) {
        if (clip)
            nodes << std::make_shared<CameraClipNode>(clip);
    }
    return nodes;
}
