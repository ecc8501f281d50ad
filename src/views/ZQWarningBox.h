#pragma once

#include "ZQWarningBoxParameter.h"

#include <QWidget>

class QLabel;
class ZQTextFieldURL;

// The themed, modeless warning window: an icon, a bold header, two text lines and a third line that can
// be a link. One box is shared by the process (loadSharedBox creates it); zq_show_warningbox fills it
// from a parameter record and shows it over a parent window or the screen. The box is never narrower
// than its laid-out width and widens for long texts.
class ZQWarningBox : public QWidget
{
    Q_OBJECT
public:
    explicit ZQWarningBox(QWidget *parent = nullptr);
    ~ZQWarningBox() override;

    // The shared box, creating it on first use; sharedBox() answers null until then and after the box
    // is destroyed.
    static ZQWarningBox *loadSharedBox();
    static ZQWarningBox *sharedBox();

    // Copies the record and shows its texts; sizes the box for them.
    void setParameter(const ZQWarningBoxParameter &parameter);
    const ZQWarningBoxParameter &parameter() const { return parameter_; }
    void setVisible(bool visible) override;

    QLabel *header() const { return header_; }
    QLabel *textA() const { return textA_; }
    QLabel *textB() const { return textB_; }
    ZQTextFieldURL *textC() const { return textC_; }
    qreal defaultTextWidth() const { return defaultTextWidth_; }
    qreal defaultWindowWidth() const { return defaultWindowWidth_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();

    QLabel *icon_;
    QLabel *header_;
    QLabel *textA_;
    QLabel *textB_;
    ZQTextFieldURL *textC_;
    qreal defaultTextWidth_ = 300;
    qreal defaultWindowWidth_ = 400;
    ZQWarningBoxParameter parameter_;
};

// Shows the shared warning box for the record: 0, or -1 when there is no record or no box.
int zq_show_warningbox(const ZQWarningBoxParameter *parameter);

// Places a window with its centre at fractions of the parent's frame (x from the left, y from the
// bottom), or of the primary screen, where it is then kept inside the screen.
void SetWindowLocate(QWidget *window, QWidget *parent, float x, float y);
