#include "GroupControls.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>

namespace GroupControls {

namespace {

// Containers are views, not controls: disabling one would also disable the controls inside it,
// which must keep their own state.
bool isContainer(const QWidget *widget)
{
    const QMetaObject *meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject
        || qobject_cast<const QGroupBox *>(widget) || qobject_cast<const QTabWidget *>(widget)
        || qobject_cast<const QStackedWidget *>(widget) || qobject_cast<const QSplitter *>(widget)
        || (qobject_cast<const QAbstractScrollArea *>(widget) && widget->inherits("QScrollArea"));
}

} // namespace

void setGroupControlsEabled(QGroupBox &box, bool enabled)
{
    const auto children = box.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (!isContainer(child))
            child->setEnabled(enabled);
    }
}

} // namespace GroupControls
