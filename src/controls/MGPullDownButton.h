#pragma once

#include "CMMenu.h"
#include "Notification.h"
#include "PullDownLook.h"

#include <QAbstractButton>
#include <QPointer>

class MGPullDownButton;

// Told when the button's title changes (a notification named "PullDownButtonTitleDidChangeNotification"
// whose object is the button). Not owned by the button; the owner clears it before it goes away.
class MGPullDownButtonDelegate
{
public:
    virtual ~MGPullDownButtonDelegate() = default;
    virtual void titleDidChange(const Notification &) { }
};

// The skinned replacement for a pop-up button: the title of its selected item beside an optional icon
// and a drop arrow, drawn from skin slices per state with five preset looks (icon styles). A click
// opens its items in a themed menu; choosing one selects it, which sets the title.
//
// The item and selection operations of a pop-up button sit on top of the menu. They do nothing, or
// answer null, 0 or -1 (not found), while no menu is attached. The select operations answer whether
// an item was selected: a failed selection leaves the current one as it is.
class MGPullDownButton : public QAbstractButton, public CMMenuOwner
{
    Q_OBJECT
public:
    static constexpr const char *kTitleDidChangeNotification = "PullDownButtonTitleDidChangeNotification";
    static constexpr int kNotFound = -1;

    explicit MGPullDownButton(QWidget *parent = nullptr);
    ~MGPullDownButton() override;

    // The menu shown on a click. A menu without a parent becomes the button's; one with a parent stays
    // its parent's. Attaching a menu selects its first item.
    void setCmmenu(CMMenu *menu);
    CMMenu *cmmenu() const { return menu_; }

    void addItemWithTitle(const QString &title);
    void addItemsWithTitles(const QStringList &titles);
    void insertItemWithTitle(const QString &title, int index);
    void removeItemWithTitle(const QString &title);
    void removeItemAtIndex(int index);
    void removeAllItems();

    QList<CMMenuItem *> itemArray() const;
    int numberOfItems() const;
    CMMenuItem *itemAtIndex(int index) const;
    CMMenuItem *itemWithTitle(const QString &title) const;
    CMMenuItem *lastItem() const;
    int indexOfItem(const CMMenuItem *item) const;
    int indexOfItemWithTitle(const QString &title) const;
    int indexOfItemWithTag(int tag) const;
    QString itemTitleAtIndex(int index) const;
    QStringList itemTitles() const;

    bool selectItem(CMMenuItem *item);
    bool selectItemAtIndex(int index);
    bool selectItemWithTitle(const QString &title);
    bool selectItemWithTag(int tag);
    CMMenuItem *selectedItem() const { return selected_; }
    // Keeps the item and shows its title ("" for none); the same item again changes nothing.
    void setSelectedItem(CMMenuItem *item);
    int selectedTag() const;
    int indexOfSelectedItem() const;
    QString titleOfSelectedItem() const;

    // Sets the title; a different title is reported to the delegate.
    void setTitle(const QString &title);
    QString title() const { return text(); }
    void setDelegate(MGPullDownButtonDelegate *delegate) { delegate_ = delegate; }

    // Look (the cell's fields; the icon style's presets win where it has them).
    void setIconStyle(int style);
    int iconStyle() const { return iconStyle_; }
    void setDrawMode(int mode);
    void setImageName(const QString &sheet);
    void setIconSliceName(PullDownLook::State state, const QString &name);
    void setArrowSliceName(PullDownLook::State state, const QString &name);
    void setBackgroundSliceName(PullDownLook::State state, const QString &name);
    void setTitleColor(const ColorRef &color);
    void setHighlightTitleColor(const ColorRef &color);
    void setDisabledTitleColor(const ColorRef &color);
    void setShowArrow(bool show);
    bool showArrow() const { return showArrow_; }
    void setIconOnly(bool iconOnly);
    bool isIconOnly() const { return iconOnly_; }
    // Stored for the owner; the drawn title takes the state's title colour.
    void setTextColor(const ColorRef &color) { textColor_ = color; }
    ColorRef textColor() const { return textColor_; }
    // What the getters answer under the current icon style.
    PullDownLook::Resolved look() const;
    PullDownLook::State currentState() const;
    QString currentBackgroundSliceName() const;
    QString currentIconSliceName() const;
    QString currentArrowSliceName() const;
    QColor currentTitleColor() const;
    QRectF frameForComponent(int component) const;

    void setMouseInside(bool inside);
    bool mouseInside() const { return mouseInside_; }

    // CMMenuOwner: a chosen item (not a separator) becomes the selection.
    void onCMMenuItemPerformAction(CMMenuItem *item) override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void openMenu();
    QImage currentIcon() const;
    QImage currentArrow() const;

    QPointer<CMMenu> menu_;
    QPointer<CMMenuItem> selected_;
    ColorRef textColor_;
    bool mouseInside_ = false;
    MGPullDownButtonDelegate *delegate_ = nullptr;
    PullDownLook::Fields fields_;
    int iconStyle_ = 4;
    bool showArrow_ = true;
    bool iconOnly_ = false;
};
