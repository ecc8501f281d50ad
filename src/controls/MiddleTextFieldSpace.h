#pragma once

#include "MiddleTextField.h"

// A vertically centred label with a 20-point left indent.
class MiddleTextFieldSpace : public MiddleTextField
{
    Q_OBJECT
public:
    using MiddleTextField::MiddleTextField;

    QRectF titleRectForBounds(const QRectF &bounds) const override;
};
