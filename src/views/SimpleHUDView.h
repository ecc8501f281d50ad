#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class YRKSpinningIndicator;

// A translucent dark cover laid over a window's content while work runs: a spinner in the middle, an
// optional rounded dark bezel behind it and a white caption below. It swallows clicks and key presses.
class SimpleHUDView : public QWidget
{
    Q_OBJECT
public:
    explicit SimpleHUDView(QWidget *parent = nullptr);

    // The spinner (created on first use), centred, 32 points.
    YRKSpinningIndicator *progressIndicator();
    void setProgressIndicator(YRKSpinningIndicator *indicator);
    // The caption (created on first use); shown only while animating.
    QLabel *lable();

    void startAnimation();
    void stopAnimation();
    void setTitle(const QString &title);
    void setTitleColor(const QColor &color);
    bool drawRoundRect() const { return drawRoundRect_; }
    void setDrawRoundRect(bool draw) { drawRoundRect_ = draw; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutPieces();

    QPointer<YRKSpinningIndicator> indicator_;
    QPointer<QLabel> caption_;
    bool drawRoundRect_ = false;
};
