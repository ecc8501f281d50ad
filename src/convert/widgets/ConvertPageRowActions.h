#pragma once

#include "ConvertRowActionOpener.h"

#include <QPointer>

class QWidget;

// The windows the convert page opens for its rows: the compression dialog now; the player, editors
// and information windows answer "not available" until they exist.
class ConvertPageRowActions : public ConvertRowActionOpener
{
public:
    explicit ConvertPageRowActions(QWidget *page);

    std::optional<int> runCompressDialog(const IM_MediaItemPtr &item, QVariantMap &settings) override;

private:
    QPointer<QWidget> m_page;
};
