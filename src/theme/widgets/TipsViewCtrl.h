#pragma once

#include <QSize>
#include <QWidget>

class QLabel;

// A view holding one tip text, used as the content of small pop-overs.
class TipsViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit TipsViewCtrl(QWidget *parent = nullptr);
    void setTips(const QString &text);
    // The size of the label's text with its font.
    QSize tipsSize() const;
    QLabel *label() const { return lblTips_; }

private:
    QLabel *lblTips_;
};
