#pragma once

class BackgroundView;
class FSTabView;
class ZQCustomTableView;
class ZQToolBar;
class ZQToolBarItem;

// The views of the toolkit laid out in one window: the gallery shows it on a display, and the
// accessibility tests walk the same views.
namespace ViewsGalleryContent {

struct Parts
{
    ZQToolBar *bar = nullptr;
    ZQToolBarItem *download = nullptr;
    FSTabView *tabs = nullptr;
    ZQCustomTableView *table = nullptr;
};

// Fills a window of 760 x 500 points.
Parts build(BackgroundView &window);

} // namespace ViewsGalleryContent
