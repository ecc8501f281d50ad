#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class FloatTipView;

// A borderless floating panel holding one tip bubble, shown beside a control. It may take the
// keyboard (for its links) but never becomes the main window, and stays until it is closed.
class FloatTipWindow : public QWidget
{
    Q_OBJECT
public:
    // The window takes the view; its size is the view's.
    FloatTipWindow(std::unique_ptr<FloatTipView> view, const QRect &windowRect = {});
    ~FloatTipWindow() override;

    // Replaces the bubble by one for the message, places the window to the right of the control,
    // its pointer at the control's middle, and fades it in over 0.4 s.
    void showMessage(const QString &message, QWidget *control, const QVariantMap &links);

    FloatTipView *view() const { return m_view; }

private:
    void setView(std::unique_ptr<FloatTipView> view);

    QPointer<FloatTipView> m_view;
};
