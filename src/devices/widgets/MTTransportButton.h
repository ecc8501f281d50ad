#pragma once

#include "MGHoverButton.h"

// A button of the preview player's control bar that draws its own symbol (previous, step back, play,
// pause, step forward, next, close), so it does not depend on a font having media symbols. Its
// accessible name says what it does.
class MTTransportButton : public MGHoverButton
{
    Q_OBJECT
public:
    enum class Symbol { Previous, BackStep, Play, Pause, ForwardStep, Next, Close };

    explicit MTTransportButton(Symbol symbol, QWidget *parent = nullptr);

    Symbol symbol() const { return symbol_; }
    void setSymbol(Symbol symbol);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol symbol_;
};
