#pragma once

#include "CMMenu.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPointer>

// What the pop-up buttons share: a menu of items with one selected, whose title the button shows.
// Choosing an item in the menu selects it and runs its action. Opening never blocks.
class PopUpButtonBase : public QAbstractButton, public CMMenuOwner
{
    Q_OBJECT
public:
    explicit PopUpButtonBase(QWidget *parent = nullptr);

    CMMenu *menu() const { return menu_; }
    CMMenuItem *addItemWithTitle(const QString &title, CMMenuItem::Action action = {});
    void removeAllItems();
    int numberOfItems() const { return menu_->numberOfItems(); }
    CMMenuItem *itemAtIndex(int index) const { return menu_->itemAtIndex(index); }

    // -1 selects nothing; an index out of range changes nothing and answers false.
    bool selectItemAtIndex(int index);
    CMMenuItem *selectedItem() const { return selected_; }
    int indexOfSelectedItem() const;
    QString titleOfSelectedItem() const;

    // Opens the menu with its top-left corner at a point of this button (its own coordinates).
    void popUpMenuAt(const QPoint &point);

    void onCMMenuItemPerformAction(CMMenuItem *item) override;

Q_SIGNALS:
    void selectionChanged(int index);

protected:
    void refreshTitle();
    // The bezel of the pop-ups drawn from a face cut in three (left, middle, right images) over rect,
    // with the pop-up's double arrow inside its right end.
    void drawBezel(QPainter &painter, const QRectF &rect, const QList<QImage> &parts) const;

private:
    CMMenu *menu_;
    QPointer<CMMenuItem> selected_;
};
