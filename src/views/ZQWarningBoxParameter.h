#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// What a warning box shows and how it behaves. The box keeps its own copy of every field, so the
// caller's record may go away once the box is shown.
struct ZQWarningBoxParameter
{
    QPointer<QWidget> ParentWin; // the window to place the box over; may be absent
    float position_x = 0.5f; // the box's centre as a fraction of the parent's (or screen's) width, from the left
    float position_y = 0.5f; // ... and of its height, from the bottom
    bool bResignClose = false; // hide the box when it is no longer the active window
    bool bClickURLtoClose = false; // hide the box once the link was opened
    QString str_title;
    QString str_header;
    QString str_text_a;
    QString str_text_b;
    QString str_text_c; // the link's text when there is an address
    QString str_url_c; // the address the link opens; empty for no link
};
