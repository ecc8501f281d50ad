#pragma once

#include <QString>

// The request any page posts to have the Toolbox page open one of its tools: the notification
// "ToolBoxSwitchViewNotification" and the keys of its user information. The object of a request from
// another page is the MetaDataInfoWndCtrlDelegate that hears of the metadata editing (type 3).
namespace ToolBoxSwitchViewRequest {

inline const QString kNotification = QStringLiteral("ToolBoxSwitchViewNotification");
inline const QString kToolbarItemTypeKey = QStringLiteral("toolbar item type"); // unsigned tile type
inline const QString kMediaItemKey = QStringLiteral("media item"); // IM_MediaItemPtr
inline const QString kOriginImageKey = QStringLiteral("origin image"); // the item's thumbnail path
inline const QString kSyncKey = QStringLiteral("sync"); // the poster waits until the tool closed
// The tile type of the metadata editor.
constexpr unsigned kFixVideoMetadata = 3;

} // namespace ToolBoxSwitchViewRequest
