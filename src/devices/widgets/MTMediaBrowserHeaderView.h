#pragma once

#include <QWidget>

// The default section header of the clip grid: the title in white over a thin line.
class MTMediaBrowserHeaderView : public QWidget
{
    Q_OBJECT
public:
    explicit MTMediaBrowserHeaderView(QWidget *parent = nullptr);

    QString title() const { return title_; }
    // Repaints only when the title changes.
    void setTitle(const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
};
