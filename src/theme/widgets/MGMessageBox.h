#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class SkinButton;

// The program's own themed message box: an image, a message, an optional note or link, up to three
// buttons and an optional check box by which the user declines being asked again.
//
// Modal boxes (the class operations that take a parent rectangle) run with exec() and answer 1 for the
// default button, 2 for the other button, 3 for the third, each plus 3 when the check box is shown and
// ticked, and 0 when the box is closed. Sheets (beginSheetMessage...) open window-modal on a parent
// window, return 0 at once and end with 1, 2 or 3 through the completion callback (the check box does
// not change a sheet's code). The parent rectangle is in screen coordinates; an empty rectangle centres
// the box on the screen.
//
// Texts: a null QString leaves the current value, like a null image or an invalid colour.
class MGMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum Result { Closed = 0, DefaultButton = 1, OtherButton = 2, ThirdButton = 3, CheckedOffset = 3 };
    using Completion = std::function<void(int)>;

    explicit MGMessageBox(QWidget *parent = nullptr);
    ~MGMessageBox() override;

    // Modal operations.
    static int messageTitleQuestionDefaultButtonOtherButtonImageParentRect(
        const QString &message, const QString &title, const QString &question, const QString &defaultButton,
        const QString &otherButton, const QImage &image, const QRect &parentRect);
    static int messageTitleQuestionDefaultButtonOtherButtonImageFrameSizeParentRect(
        const QString &message, const QString &title, const QString &question, const QString &defaultButton,
        const QString &otherButton, const QImage &image, const QSize &frameSize, const QRect &parentRect);
    static int messageTitleNoteDefaultButtonImageParentRect(const QString &message, const QString &title,
                                                            const QString &note, const QString &defaultButton,
                                                            const QImage &image, const QRect &parentRect);
    static int messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
        const QString &message, const QString &title, const QString &defaultButton, const QString &otherButton,
        bool adjustButtonSize, const QRect &parentRect);
    static int messageTitleNoteDefaultButtonOtherButtonParentRect(const QString &message, const QString &title,
                                                                  const QString &note, const QString &defaultButton,
                                                                  const QString &otherButton, const QRect &parentRect);
    static int questionTitleDefaultButtonOtherButtonImageParentRect(const QString &message, const QString &title,
                                                                    const QString &defaultButton,
                                                                    const QString &otherButton, const QImage &image,
                                                                    const QRect &parentRect);
    static int questionTitleNoteNoteUrlDefaultButtonOtherButtonImageParentRect(
        const QString &message, const QString &title, const QString &note, const QString &noteUrl,
        const QString &defaultButton, const QString &otherButton, const QImage &image, const QRect &parentRect);
    static int questionTitleNoteNoteUrlFrameSizeDefaultButtonImageParentRect(
        const QString &message, const QString &title, const QString &note, const QString &noteUrl,
        const QSize &frameSize, const QString &defaultButton, const QImage &image, const QRect &parentRect);
    static int questionTitleNoteDefaultButtonOtherButtonThreeButtonImageParentRect(
        const QString &message, const QString &title, const QString &note, const QString &defaultButton,
        const QString &otherButton, const QString &threeButton, const QImage &image, const QRect &parentRect);
    static int questionTitleNoAskCheckTitleDefaultButtonOtherButtonImageParentRect(
        const QString &message, const QString &title, const QString &noAskCheckTitle, const QString &defaultButton,
        const QString &otherButton, const QImage &image, const QRect &parentRect);
    static int questionTitleNoAskCheckTitleDefaultButtonOtherButtonThreeButtonImageParentRect(
        const QString &message, const QString &title, const QString &noAskCheckTitle, const QString &defaultButton,
        const QString &otherButton, const QString &threeButton, const QImage &image, const QRect &parentRect);
    static int warning(const QString &message, const QString &title, const QString &note, const QString &defaultButton,
                       const QImage &image, const QRect &parentRect);
    static void showHaveTaskmessage(const QRect &parentRect);

    // Sheet operations: return 0 at once; a frame size of width 100 or less keeps the default size.
    static int beginSheetMessageDefaultButtonImageFrameSizeParentWindow(const QString &message,
                                                                        const QString &defaultButton,
                                                                        const QImage &image, const QSize &frameSize,
                                                                        QWidget *parentWindow,
                                                                        Completion completion = {});
    static int beginSheetMessageDefaultButtonOtherButtonImageFrameSizeParentWindow(
        const QString &message, const QString &defaultButton, const QString &otherButton, const QImage &image,
        const QSize &frameSize, QWidget *parentWindow, Completion completion = {});
    static int beginSheetMessageNoteNoteUrlDefaultButtonImageFrameSizeParentWindow(
        const QString &message, const QString &note, const QString &noteUrl, const QString &defaultButton,
        const QImage &image, const QSize &frameSize, QWidget *parentWindow, Completion completion = {});
    // A message with a list under it (one line each, scrolling when long) and a link under the list;
    // the box is sized to the list.
    static int beginSheetMessageDetailsNoteNoteUrlDefaultButtonImageParentWindow(
        const QString &message, const QStringList &details, const QString &note, const QString &noteUrl,
        const QString &defaultButton, const QImage &image, QWidget *parentWindow, Completion completion = {});
    static int beginSheetMessageNoteDefaultButtonOtherButtonThreeButtonImageFrameSizeModalDelegateParentWindow(
        const QString &message, const QString &note, const QString &defaultButton, const QString &otherButton,
        const QString &threeButton, const QImage &image, const QSize &frameSize, Completion completion,
        QWidget *parentWindow);

    // Instance operations.
    void setTitle(const QString &title);
    void setMessage(const QString &message);
    void setAttributedMessage(const QString &richText);
    void setNote(const QString &note);
    void setAttributeNote(const QString &richText);
    void setMessageTextColor(const QColor &color);
    void setNoteTextColor(const QColor &color);
    void setNoteFont(const QFont &font);
    void setImage(const QImage &image);
    void setDefaultButton(const QString &title);
    void setOtherButton(const QString &title);
    void setThreeButton(const QString &title);
    void setCheckButtonTitle(const QString &title);
    void setTip(const QString &linkText);
    void setTipUrl(const QString &url);
    // Lines listed under the message, each whole (a long list scrolls); the box grows to show up to
    // kShownDetails of them.
    void setDetails(const QStringList &lines);
    void setHiddenNoButton();
    void setHiddenOtherButton();
    void setBeginSheetMode();
    void setFrameSize(const QSize &size);
    void setFrameOriginWithParentRect(const QRect &parentRect);
    void layoutButtons();
    int runModal();
    // Hides the box and ends a modal run with 0; safe from any thread (hops to the main thread).
    void orderOutAndStopModal();
    // Begins the sheet on the parent window (window-modal); the box deletes itself when it ends.
    void beginSheet(QWidget *parentWindow, Completion completion);

    SkinButton *defaultButtion() const { return yesButton_; }
    SkinButton *otherButtonWidget() const { return noButton_; }
    SkinButton *threeButtonWidget() const { return threeButton_; }
    QCheckBox *checkButton() const { return noteCheckButton_; }
    QLabel *messageLabel() const { return messageTextField_; }
    QLabel *noteLabel() const { return noteTextField_; }
    QLabel *urlLabel() const { return urlTextField_; }
    QLabel *imageLabel() const { return imageView_; }
    QListWidget *detailsList() const { return detailsList_; } // null until setDetails
    bool isSheet() const { return isSheet_; }
    // The box the last class operation opened (tests and accessibility hooks drive it through this).
    static QPointer<MGMessageBox> lastOpened();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void clickButton(SkinButton *sender);
    void applyTheme();
    void layoutContent();
    // Names the box for assistive tools by what it says (see showEvent).
    void nameForAccessibility();
    static QSize defaultSize() { return QSize(460, 170); }
    static constexpr int kShownDetails = 8;
    static constexpr int kLinkHeight = 20;

    QLabel *imageView_ = nullptr;
    QLabel *messageTextField_ = nullptr;
    QLabel *noteTextField_ = nullptr;
    QLabel *urlTextField_ = nullptr;
    QCheckBox *noteCheckButton_ = nullptr;
    QListWidget *detailsList_ = nullptr;
    SkinButton *noButton_ = nullptr;
    SkinButton *yesButton_ = nullptr;
    SkinButton *threeButton_ = nullptr;
    bool isSheet_ = false;
    bool titleGiven_ = false; // a caller's own title, not the application's name
    bool messageLowered_ = false;
    bool customButtonFrames_ = false;
    Completion completion_;
    QPoint dragOffset_;
    QColor messageColor_, noteColor_;
};
