#pragma once

#include <QObject>

// The subtitle overlay of the effect players. Subtitles are drawn into the output picture itself, so
// a refresh only asks every player's views to draw their current frame again (after the editor's
// window was moved or shown anew).
class HighLevelSubWindow : public QObject
{
    Q_OBJECT
public:
    // The one overlay of the process.
    static HighLevelSubWindow &window();

    void reFresh();

Q_SIGNALS:
    void refreshRequested();

private:
    HighLevelSubWindow() = default;
};
