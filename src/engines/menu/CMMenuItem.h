#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class CMMenu;

// One row of a themed menu: a title (or a separator), a tag, a check state, an optional image, key
// equivalent and submenu, and an action run when the user chooses it. Items belong to the menu they
// are added to (as its children); a removed item is deleted once control returns to the event loop,
// so a list of items taken before a removal stays safe to read during it.
class CMMenuItem : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(CMMenuItem *)>;

    // Check states.
    static constexpr int OffState = 0;
    static constexpr int OnState = 1;
    static constexpr int MixedState = -1;

    // A new item without a menu; hand it to CMMenu::addItem or insertItem.
    static std::unique_ptr<CMMenuItem> menuItemWithTitle(const QString &title, Action action = {},
                                                         const QString &keyEquivalent = QString());
    static std::unique_ptr<CMMenuItem> separatorItem();

    QString title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isSeparatorItem() const { return separator_; }
    int state() const { return state_; }
    void setState(int state) { state_ = state; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    QVariant representedObject() const { return representedObject_; }
    void setRepresentedObject(const QVariant &object) { representedObject_ = object; }
    QImage image() const { return image_; }
    void setImage(const QImage &image) { image_ = image; }
    QString keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const QString &key) { keyEquivalent_ = key; }
    QString toolTip() const { return toolTip_; }
    void setToolTip(const QString &toolTip) { toolTip_ = toolTip; }
    void setAction(Action action) { action_ = std::move(action); }

    // The submenu shown when the item is opened; the item owns it.
    void setSubmenu(std::unique_ptr<CMMenu> submenu);
    CMMenu *submenu() const { return submenu_; }
    bool hasSubmenu() const { return submenu_ != nullptr; }

    // The menu the item belongs to.
    CMMenu *menu() const;

    // Runs the item's action (as choosing it does); a disabled or separator item does nothing.
    void performAction();

Q_SIGNALS:
    void triggered(CMMenuItem *item);

private:
    friend class CMMenu;
    CMMenuItem() = default;

    QString title_;
    int tag_ = 0;
    bool separator_ = false;
    int state_ = OffState;
    bool enabled_ = true;
    bool hidden_ = false;
    QVariant representedObject_;
    QImage image_;
    QString keyEquivalent_;
    QString toolTip_;
    Action action_;
    QPointer<CMMenu> submenu_;
};
