#pragma once

#include "EditMenuItem.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class EditMenu;
class QScrollArea;

// Told when a drop menu opens and when it closes. Not owned; the owner clears it before it goes away.
class EditMenuDelegate
{
public:
    virtual ~EditMenuDelegate() = default;
    virtual void editMenuWillOpen(EditMenu *) { }
    virtual void editMenuWillClose(EditMenu *) { }
};

// A borderless pop-up that stands in for a menu when the rows are drawn by the application. Three
// kinds: a view menu shows one ready-made view; an image menu stacks its rows from the top over a white
// rounded background; a box menu stacks them in a container that can scroll. The owner places it at a
// screen point and is told when it opens and when it closes (once per opening). It closes on any
// release of the mouse inside it (after running the row's action when the release is on an enabled
// row), on Escape and when it loses the focus (a click outside).
class EditMenu : public QWidget
{
    Q_OBJECT
public:
    // Null for a null view. The view is shown as the whole menu; it stays owned by the caller's tree
    // only until it is added: the menu becomes its parent.
    static std::unique_ptr<EditMenu> withView(QWidget *view);
    // The menu takes the image's size when there is an image, else the size given.
    static std::unique_ptr<EditMenu> withImage(const QImage &image, const QSizeF &size);
    static std::unique_ptr<EditMenu> withSize(const QSizeF &size, bool isScroll);
    ~EditMenu() override;

    enum class Kind { View, Image, Box };
    Kind kind() const { return kind_; }

    // Appends a row laid out below the others (image menus); null for a null title.
    EditMenuItem *addItemWithTitle(const QString &title, EditMenuItem::Action action = {});
    // Appends a row without placing it (box menus place rows with arrangeFrame).
    EditMenuItem *addItem(const QString &title, EditMenuItem::Action action);
    // Appends a row built by the caller and lays it out with no top margin. Null is ignored.
    EditMenuItem *addItem(std::unique_ptr<EditMenuItem> row);
    EditMenuItem *addSeparator();
    // Replaces every row; the window takes the rows' total height (an empty list keeps its size).
    void resetItems(std::vector<std::unique_ptr<EditMenuItem>> rows);
    // Lays the rows of a box menu out in its box and scrolls to the top.
    void arrangeFrame();

    EditMenuItem *itemAtIndex(int index) const;
    EditMenuItem *menuItemAtIndex(int index) const;
    int indexOfItemWithObjectValue(const EditMenuItem *row) const;
    int numberOfItems() const { return int(rows_.size()); }
    // The first row with that title gets the hover look; nothing else changes.
    void selectItemWithValue(const QString &title);
    void cancelAllSelected();
    // Forgets the rows but leaves their views where they are / removes the views as well.
    void removeAllItems();
    void removeAllItemsView();

    void setAnchorPoint(const QPointF &anchor) { anchor_ = anchor; }
    QPointF anchorPoint() const { return anchor_; }
    void setKnobWidth(float width) { knobWidth_ = width; }
    float knobWidth() const { return knobWidth_; }
    void setDelegate(EditMenuDelegate *delegate) { delegate_ = delegate; }
    EditMenuDelegate *delegate() const { return delegate_; }

    // Shows the menu with the anchor point at p (global coordinates).
    void popUpAtPoint(const QPoint &p);
    // Hides it; the owner hears of the close only when the menu was open.
    void hideMenu();
    // hideMenu when visible, else nothing.
    void dropDown();
    bool isOpen() const { return open_; }

    // The white rounded background of an image menu (null otherwise) and the box of a box menu.
    QWidget *backgroundView() const { return bgView_; }
    QRectF backgroundFrame() const { return bgFrame_; }
    QWidget *boxView() const { return box_; }
    // The view that holds the rows, and a point of this menu in its coordinates.
    QWidget *rowHolder() const;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    EditMenu(Kind kind, const QSizeF &size);
    EditMenuItem *appendLaidOut(std::unique_ptr<EditMenuItem> row, qreal margin, bool stretchBackground);
    void place(EditMenuItem *row);
    void placeAll();
    EditMenuItem *rowAt(const QPoint &menuPos) const;
    QRectF rowRectInHolder(const EditMenuItem *row) const;

    Kind kind_;
    QWidget *view_ = nullptr;
    QList<EditMenuItem *> rows_; // the rows are children of the view that holds them
    QPointF anchor_;
    float knobWidth_ = 0;
    QWidget *bgView_ = nullptr;
    QRectF bgFrame_;
    QRectF boxFrame_; // y up, in the menu (a box directly in the menu)
    bool isScroll_ = false;
    QWidget *box_ = nullptr;
    QScrollArea *scrollView_ = nullptr;
    QImage pattern_;
    EditMenuDelegate *delegate_ = nullptr;
    bool open_ = false;
    bool hiding_ = false;
};
