#pragma once

#include <QFileDialog>
#include <QPointer>

#include <functional>

class EncodingPopUpButton;

// An open panel for one subtitle file with a text-encoding pop-up below the file list ("Encoding:"
// and the encodings of the subtitle menu, "Automatic" first). Window-modal over its parent.
class EncodeOpenPanel : public QFileDialog
{
    Q_OBJECT
public:
    explicit EncodeOpenPanel(QWidget *parent = nullptr);

    // Fills an empty pop-up with the default encoding list (the stored default ticked), then opens
    // the panel over the window, whose child it becomes (keep it no longer than the window); the
    // handler gets the dialog's result.
    void beginSheetModalForWindow(QWidget *window, std::function<void(int result)> handler);
    // The encoding pop-up: its selected tag is an encoding number, or -1 for "Automatic".
    EncodingPopUpButton *popBtnEncodeList() const { return m_popBtnEncodeList; }
    // Fills the pop-up with the default encoding list, the stored default ticked.
    void fillEncodings();

    QObject *encodeDelegate() const { return m_encodeDelegate; }
    void setEncodeDelegate(QObject *delegate) { m_encodeDelegate = delegate; }

private:
    QPointer<EncodingPopUpButton> m_popBtnEncodeList;
    QPointer<QObject> m_encodeDelegate;
};
