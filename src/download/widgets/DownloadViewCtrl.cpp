#include "DownloadViewCtrl.h"

#include "DownloadingViewCtr.h"
#include "Localizer.h"

#include <QLabel>
#include <QVBoxLayout>

DownloadViewCtrl::DownloadViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_downloading(new DownloadingViewCtr(this))
{
    auto *note = new QLabel(Localizer::string(QStringLiteral("Downloading online videos is not available yet.")), this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_downloading, 1);
    m_downloading->hide();
}

void DownloadViewCtrl::changeToDownloadingView()
{
    m_downloading->show();
}

bool DownloadViewCtrl::isShowingDownloadingView() const
{
    return !m_downloading->isHidden();
}
