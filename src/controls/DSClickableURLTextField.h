#pragma once

#include "HyperlinkTextField.h"

#include <QMenu>
#include <QPointer>
#include <QUrl>

class DSClickableURLTextField;

// May open a link itself. Not owned; the owner clears it before it goes away.
class DSClickableURLTextFieldDelegate
{
public:
    virtual ~DSClickableURLTextFieldDelegate() = default;
    // true: the delegate opened the address; false leaves it to the field.
    virtual bool textFieldOpenURL(DSClickableURLTextField *, const QUrl &) { return false; }
};

// A rich text whose links open only when the press and the release fall on the same link, optionally
// through its delegate, with an optional "Copy URL" context menu on a link.
class DSClickableURLTextField : public HyperlinkTextField
{
    Q_OBJECT
public:
    explicit DSClickableURLTextField(QWidget *parent = nullptr);

    void setCanCopyURLs(bool can) { canCopyURLs_ = can; }
    bool canCopyURLs() const { return canCopyURLs_; }
    void setDelegate(DSClickableURLTextFieldDelegate *delegate) { delegate_ = delegate; }
    DSClickableURLTextFieldDelegate *delegate() const { return delegate_; }

    // The "Copy URL" menu while it is open.
    QMenu *copyMenu() const { return menu_; }

    // Puts the address on the clipboard as an address and as its text.
    static void copyURL(const QUrl &url);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool canCopyURLs_ = false;
    DSClickableURLTextFieldDelegate *delegate_ = nullptr;
    QUrl clicked_;
    QPointer<QMenu> menu_;
};
