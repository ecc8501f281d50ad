#pragma once

class CMMenu;
class MGPullDownButton;
class QStandardItemModel;
class QWidget;

// Every control of the toolkit in each of its states, laid out in one window: the gallery shows it on
// a display, and the accessibility tests walk the same controls.
namespace ControlsGalleryContent {

struct Opened
{
    // The menu of the icon-style pull-down, which the gallery opens over the window for its picture.
    CMMenu *menu = nullptr;
    MGPullDownButton *pullDown = nullptr;
};

// Fills a window of 1020 x 800 points; the model holds the table's rows and must outlive the window.
Opened build(QWidget &window, QStandardItemModel &model);

} // namespace ControlsGalleryContent
