#pragma once

#include "FormatItemFormatSelector.h"

#include <QAbstractButton>

class QLabel;
class QToolButton;

// One format row of the format picker: icon, title, size, encoders (and in the Recently list the
// sub-category), a modify button and, for custom formats, a delete button. The row itself is a
// button: a click (or the accessible press action) chooses the format; the two small buttons act on
// it without choosing it.
//
// It paints its own row (selected, hovered) because it covers its table cell.
class FormatDetailTCV : public QAbstractButton
{
    Q_OBJECT
public:
    FormatDetailTCV(const FormatItemFormatSelector::CellContent &content, bool recentlyRow, QWidget *parent = nullptr);

    void setShouldHideDeleteBtn(bool hide);
    bool shouldHideDeleteBtn() const { return m_hideDelete; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString iconName() const { return m_iconName; }

    QLabel *titleLabel() const { return m_title; }
    QLabel *lblSize() const { return m_size; }
    QLabel *lblAVEncoder() const { return m_encoders; }
    QLabel *lblCategory() const { return m_category; }
    QToolButton *btnModify() const { return m_modify; }
    QToolButton *btnDelete() const { return m_delete; }

Q_SIGNALS:
    void modifyClicked();
    void deleteClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyLook();

    QString m_iconName;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_encoders = nullptr;
    QLabel *m_category = nullptr;
    QToolButton *m_modify = nullptr;
    QToolButton *m_delete = nullptr;
    bool m_hideDelete = true;
    bool m_selected = false;
    bool m_hovered = false;
};
