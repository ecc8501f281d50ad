#pragma once

#include "GrowthFrame.h"

#include <QTextEdit>

// A plain-text field that grows with its text: the text wraps at the field's width and the field
// takes the height of its lines (never less than its first height), so there is nothing to scroll.
// Tab moves to the next field.
class TSTTextGrowth : public QTextEdit
{
    Q_OBJECT
public:
    // The first (smallest) height is that of `lines` lines of text.
    explicit TSTTextGrowth(QWidget *parent = nullptr, int lines = 1);

    QString stringValue() const { return toPlainText(); }
    // Sets the text (cut to the longest allowed) and fits the height to it.
    void setStringValue(const QString &text);
    // The longest text kept; typing or pasting past it is cut. 0: no limit.
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

    GrowthFrame &growth() { return m_growth; }
    // The height the text takes at that width, margins included.
    int measuredHeight(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void textDidChange();
    QString cutToMaxLength(const QString &text) const;

    GrowthFrame m_growth;
    int m_maxLength = 0;
    int m_measuredWidth = -1;
};
