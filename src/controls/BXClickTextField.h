#pragma once

#include <QLabel>

// A text field that reports a single click (the playlist title of the download rows expands and
// collapses the playlist); a double click does nothing.
class BXClickTextField : public QLabel
{
    Q_OBJECT
public:
    explicit BXClickTextField(QWidget *parent = nullptr);

    void setEnableClick(bool enable) { enableClick_ = enable; }
    bool enableClick() const { return enableClick_; }
    // A null string shows as empty.
    void setStringValue(const QString &text);

Q_SIGNALS:
    void clicked(BXClickTextField *field);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool enableClick_ = true;
};
