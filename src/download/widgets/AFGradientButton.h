#pragma once

#include "AFGradientCell.h"

#include <QPushButton>

// A push button drawn as a gradient bezel (AFGradientCell) whose corners are rounded by a sixth of
// its height.
class AFGradientButton : public QPushButton
{
    Q_OBJECT
public:
    explicit AFGradientButton(const QString &title = {}, QWidget *parent = nullptr);

    const AFGradientCell &cell() const { return m_cell; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AFGradientCell m_cell;
};
