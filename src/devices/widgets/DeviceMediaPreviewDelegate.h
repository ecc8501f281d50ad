#pragma once

#include <QList>

class QObject;

// What the import window hears from its list and thumbnail views. Both have empty defaults.
class DeviceMediaPreviewDelegate
{
public:
    virtual ~DeviceMediaPreviewDelegate() = default;
    // The selection of a view changed; rows in ascending order.
    virtual void controlSelectionDidChanged(QObject * /*control*/, const QList<int> & /*selectedRows*/) { }
    // The row is to be previewed.
    virtual void controlDidClickAtIndex(QObject * /*control*/, int /*index*/) { }
};
