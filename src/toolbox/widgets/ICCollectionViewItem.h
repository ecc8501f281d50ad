#pragma once

#include "IM_ImageItemCtrl.h"

#include <QFrame>

#include <functional>

class ICThumbnailView;
class MGCheckButton;
class MGHoverButton;
class QLabel;

// One image of the converter's grid: thumbnail, check box, title, output line and status badge, with
// delete, settings, crop and effect buttons. Its buttons send commands to the window: 0 delete,
// 1 settings, 2 crop, 3 effect, 4 check mark changed.
class ICCollectionViewItem : public QFrame
{
    Q_OBJECT
public:
    using CommandHandler = std::function<void(int command, ICCollectionViewItem &cell)>;

    explicit ICCollectionViewItem(QWidget *parent = nullptr);
    void setRepresentedObject(IM_ImageItemCtrlPtr item);
    const IM_ImageItemCtrlPtr &representedObject() const { return m_item; }
    void setCommandHandler(CommandHandler handler) { m_command = std::move(handler); }
    void setClickHandler(std::function<void(ICCollectionViewItem &, Qt::KeyboardModifiers, int clicks)> handler)
    {
        m_click = std::move(handler);
    }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Shows the image's state.
    void flush();

    QLabel *statusBadge() const { return m_status; }
    QLabel *outputLine() const { return m_lblOutputInfo; }
    MGCheckButton *checkBox() const { return m_btnChecked; }
    MGHoverButton *commandButton(int command) const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void sendCommand(int command);

    IM_ImageItemCtrlPtr m_item;
    CommandHandler m_command;
    std::function<void(ICCollectionViewItem &, Qt::KeyboardModifiers, int)> m_click;
    bool m_selected = false;
    ICThumbnailView *m_itemImageView = nullptr;
    MGCheckButton *m_btnChecked = nullptr;
    QLabel *m_lblTitle = nullptr;
    QLabel *m_lblOutputInfo = nullptr;
    QLabel *m_status = nullptr;
    MGHoverButton *m_buttons[4] = {};
};
