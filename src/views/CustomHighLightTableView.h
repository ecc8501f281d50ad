#pragma once

#include <QColor>
#include <QTableView>

// A plain table whose selected rows are filled with a settable colour (the theme's
// tableViewSelete_Color when none is set).
class CustomHighLightTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CustomHighLightTableView(QWidget *parent = nullptr);

    QColor highlightColor() const { return highlightColor_; }
    void setHighlightColor(const QColor &color);
    // The colour selected rows are filled with now.
    QColor effectiveHighlightColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;

private:
    QColor highlightColor_;
};
