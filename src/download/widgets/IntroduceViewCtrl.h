#pragma once

#include <QWidget>

class QLabel;

// What an empty list of downloads shows in place of its table: how to start a download.
class IntroduceViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit IntroduceViewCtrl(QWidget *parent = nullptr);
    void theme();
    QString text() const;

private:
    QLabel *m_img2 = nullptr;
    QLabel *m_lblText2 = nullptr;
};
