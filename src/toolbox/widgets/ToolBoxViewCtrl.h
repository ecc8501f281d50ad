#pragma once

#include "ObserverToken.h"
#include "ToolBoxSwitchViewRequest.h"

#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class MetaDataInfoWndCtrl;
class QDialog;
class QLabel;
class QScrollArea;
class ToolBoxItemView;
class VRConverter;

// The Toolbox page: a tile per tool under "Media Tools" and "Assistant Tools", in the middle of a scroll
// area, so that every tile can be reached however small the window is (a tile that takes the keyboard
// focus is scrolled into view). A tile's click, or the notification "ToolBoxSwitchViewNotification" from
// any page, opens that tool. The image converter
// converter, GIF maker, video compressor, VR converter and metadata editor open here; the tools that
// are to come show a reminder.
class ToolBoxViewCtrl : public QWidget
{
    Q_OBJECT
public:
    static inline const QString ToolBoxSwitchViewNotification = ToolBoxSwitchViewRequest::kNotification;
    static inline const QString kToolbarItemTypeKey = ToolBoxSwitchViewRequest::kToolbarItemTypeKey;
    static inline const QString kMediaItemKey = ToolBoxSwitchViewRequest::kMediaItemKey;
    static inline const QString kOriginImageKey = ToolBoxSwitchViewRequest::kOriginImageKey;
    static inline const QString kSyncKey = ToolBoxSwitchViewRequest::kSyncKey;
    static constexpr int kTileCount = 10;

    // What the page shows or runs; tests answer instead.
    struct Hooks
    {
        std::function<int(QDialog &tool)> runModal;
        std::function<void(QWidget *parent, const QString &title, const QString &message)> remind;
    };

    explicit ToolBoxViewCtrl(QWidget *parent = nullptr);
    ~ToolBoxViewCtrl() override;

    void setHooks(Hooks hooks);
    // Where the usage event of each opening goes (category "Toolbox"); none is sent without it.
    void setAnalyticsSender(std::function<void(const QString &category, const QString &action)> sender)
    {
        m_analytics = std::move(sender);
    }
    // Lays the tiles out again (the scroll area keeps them in the middle of the page).
    void setup();
    // The server switch hides the metadata and CD tiles.
    void setRiskSwitchState(bool on);
    bool riskSwitchState() const { return m_riskSwitchState; }
    bool isRecording() const;

    // A tile of a type (0 to 9); null for none.
    ToolBoxItemView *toolboxItem(int type) const { return m_toolboxItems.value(type); }
    // The area the tiles scroll in.
    QScrollArea *scrollArea() const { return m_scroll; }
    void toolItemClick(ToolBoxItemView *tile);
    // Opens the tool a request names; sender is the object that asked (the page for a tile click; for a
    // metadata request from another page, its MetaDataInfoWndCtrlDelegate).
    void toolItemNofityHandle(const QVariantMap &userInfo, const void *sender);
    // The metadata editor last opened (kept until the next opening); null before.
    MetaDataInfoWndCtrl *metaDataInfoWndCtrl() const { return m_metaDataInfoWndCtrl.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupToolItemViews();
    void layout();
    void theme();
    void goToMediaInfoView(const QVariantMap &userInfo, const void *sender);

    Hooks m_hooks;
    std::function<void(const QString &category, const QString &action)> m_analytics;
    bool m_riskSwitchState = false;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_viewToolkitBg = nullptr;
    QLabel *m_lblMediaTools = nullptr;
    QLabel *m_lblOtherTools = nullptr;
    QHash<int, ToolBoxItemView *> m_toolboxItems;
    QHash<int, QRectF> m_slots; // each tile's frame before the layout
    ObserverToken m_switchObserver;
    ObserverToken m_themeObserver;
    std::unique_ptr<MetaDataInfoWndCtrl> m_metaDataInfoWndCtrl;
    QPointer<VRConverter> m_vrConverter;
};
