#pragma once

#include <QAbstractButton>

// One VR layout choice of the mode chooser: an illustration of the layout with its name below, framed
// in the accent colour while it is the chosen one (checked). The illustration is the skin's slice
// when the skin has one, else it is drawn: the picture split as the layout is, and an arc for 360.
class VideoModeButton : public QAbstractButton
{
    Q_OBJECT
public:
    VideoModeButton(int mode, const QString &caption, QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    // White captions on the editor's dark box.
    void setEditorStyle(bool editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawIllustration(QPainter &painter, const QRectF &rect) const;

    int m_mode;
    bool m_editor = false;
};
