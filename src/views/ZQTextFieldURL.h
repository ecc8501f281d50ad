#pragma once

#include <QLabel>
#include <QUrl>

#include <functional>

struct ZQWarningBoxParameter;

// A text line that opens an address when clicked (and then hides its window, when asked to), with the
// pointing-hand cursor over it.
class ZQTextFieldURL : public QLabel
{
    Q_OBJECT
public:
    explicit ZQTextFieldURL(QWidget *parent = nullptr);

    // Takes the link address and whether a click closes the window.
    void setParameter(const ZQWarningBoxParameter &parameter);
    QString url() const { return url_; }
    bool isClickToClose() const { return clickToClose_; }

    // Opens an address with the desktop's handler, or with the opener tests install (an empty opener
    // restores the desktop's).
    static bool openUrl(const QUrl &url);
    static void setUrlOpener(std::function<bool(const QUrl &)> opener);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString url_;
    bool clickToClose_ = false;
};
