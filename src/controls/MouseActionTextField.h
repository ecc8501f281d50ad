#pragma once

#include <QLabel>

class MouseActionTextField;

// Told of every press on the field. Not owned; the owner clears it before it goes away.
class MouseActionTextFieldDelegate
{
public:
    virtual ~MouseActionTextFieldDelegate() = default;
    virtual void mouseDownAction(MouseActionTextField *) { }
};

// A label that only tells its delegate about a mouse press (the timeline's clip labels).
class MouseActionTextField : public QLabel
{
    Q_OBJECT
public:
    explicit MouseActionTextField(QWidget *parent = nullptr);

    void setDelegate(MouseActionTextFieldDelegate *delegate) { delegate_ = delegate; }
    MouseActionTextFieldDelegate *delegate() const { return delegate_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    MouseActionTextFieldDelegate *delegate_ = nullptr;
};
