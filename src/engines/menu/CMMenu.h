#pragma once

#include "CMMenuItem.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QMenu;
class QWidget;

// Told when the user chooses an item of a menu it owns.
class CMMenuOwner
{
public:
    virtual ~CMMenuOwner() = default;
    virtual void onCMMenuItemPerformAction(CMMenuItem *item) = 0;
};

// A themed menu: a list of items shown in a QMenu styled with the current theme's colours. The list is
// the model; the QMenu is built from it each time the menu opens, so changes made while it is closed
// show at the next opening. Opening never blocks: the choice arrives later through the item's action,
// its triggered signal, the menu's itemChosen signal and the owner, in that order.
class CMMenu : public QObject
{
    Q_OBJECT
public:
    explicit CMMenu(QObject *parent = nullptr);
    explicit CMMenu(const QString &title, QObject *parent = nullptr);
    ~CMMenu() override;

    QString title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }

    // The menu takes the item. Null is ignored. An index outside 0..count appends (insert) .
    CMMenuItem *addItem(std::unique_ptr<CMMenuItem> item);
    CMMenuItem *insertItem(std::unique_ptr<CMMenuItem> item, int index, bool animate = false);
    CMMenuItem *addItemWithTitle(const QString &title, CMMenuItem::Action action = {},
                                 const QString &keyEquivalent = QString());
    CMMenuItem *addSeparator();
    // Removing an item that is not in the menu, or an index out of range, does nothing.
    void removeItem(CMMenuItem *item, bool animate = false);
    void removeItemAtIndex(int index, bool animate = false);
    void removeAllItems();

    // A snapshot of the items in order.
    QList<CMMenuItem *> itemArray() const;
    int numberOfItems() const { return int(items_.size()); }
    // -1 when absent.
    int indexOfItem(const CMMenuItem *item) const;
    int indexOfItemWithTitle(const QString &title) const;
    int indexOfItemWithTag(int tag) const;
    int indexOfItemWithRepresentedObject(const QVariant &object) const;
    // Null when out of range or absent.
    CMMenuItem *itemAtIndex(int index) const;
    CMMenuItem *itemWithTitle(const QString &title) const;
    CMMenuItem *itemWithTag(int tag) const;

    // The owner (a QObject implementing CMMenuOwner) is told of every choice; it is not owned and is
    // forgotten when it is destroyed.
    void setOwner(QObject *owner);
    QObject *owner() const { return owner_; }

    void setMinimumWidth(int width) { minimumWidth_ = width; }
    int minimumWidth() const { return minimumWidth_; }
    // Font size of the rows in pixels (13 unless set).
    void setFontPixelSize(int size) { fontPixelSize_ = size; }

    // Opens the menu with its top-left corner at a point of the view (in the view's coordinates).
    void popUpContextMenuAtLocation(const QPoint &location, QWidget *view);
    // Closes it when open.
    void cancelTracking();
    bool isOpen() const;
    // The menu widget of the current or last opening (null before the first); for tests and callers
    // that place it themselves.
    QMenu *menuWidget() const { return menu_.get(); }

    // The style sheet the menu widget gets from the current theme.
    static QString themeStyleSheet(int fontPixelSize);

Q_SIGNALS:
    void itemChosen(CMMenuItem *item);
    void menuWillOpen();
    void menuDidClose();

private:
    friend class CMMenuItem;
    void build(QMenu &menu) const;
    void choose(CMMenuItem *item);
    CMMenuItem *adopt(std::unique_ptr<CMMenuItem> item);

    QString title_;
    QList<CMMenuItem *> items_;
    QPointer<QObject> owner_;
    int minimumWidth_ = 0;
    int fontPixelSize_ = 13;
    std::unique_ptr<QMenu> menu_;
};
