/*
 * Declares a modal form whose labels are filled from one image item.
 */
#pragma once

#include "IM_ImageItem.h"

#include <QDialog>

class QLabel;

// A file's name, type, size and resolution.
class ImageAttributeWndCtrl : public QDialog
{
    Q_OBJECT
public:
    explicit ImageAttributeWndCtrl(QWidget *parent = nullptr);
    void setImageItem(IM_ImageItemPtr item);
    void flush();
    int runModal();
    QString valueText(int row) const;

private:
    IM_ImageItemPtr m_item;
    // Row order: name, format, size, resolution; flush and valueText depend on it.
    QLabel *m_values[4] = {};
};
