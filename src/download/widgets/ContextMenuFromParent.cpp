#include "ContextMenuFromParent.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

namespace {

// Hands a widget's context-menu request to its parent, translated into the parent's coordinates.
class ParentContextMenuFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *parent = widget->parentWidget();
        if (!parent)
            return false;
        const auto *request = static_cast<QContextMenuEvent *>(event);
        QContextMenuEvent forwarded(request->reason(), widget->mapToParent(request->pos()), request->globalPos(),
                                    request->modifiers());
        // Through the application, so an ancestor further up answers when the parent does not.
        QApplication::sendEvent(parent, &forwarded);
        return true;
    }
};

} // namespace

namespace ContextMenuFromParent {

void install(QWidget &widget)
{
    static const char *const kInstalled = "vantiqaParentContextMenu";
    if (widget.property(kInstalled).toBool())
        return;
    widget.setProperty(kInstalled, true);
    widget.setContextMenuPolicy(Qt::DefaultContextMenu);
    widget.installEventFilter(new ParentContextMenuFilter(&widget));
}

int installOnChildren(QWidget &root)
{
    int count = 0;
    // Plain frames only: lists and other scroll areas are frames too and keep their own menus.
    for (QWidget *child : root.findChildren<QWidget *>()) {
        if (qobject_cast<QLabel *>(child) || qobject_cast<QLineEdit *>(child) || qobject_cast<QGroupBox *>(child)
            || child->metaObject() == &QFrame::staticMetaObject) {
            install(*child);
            ++count;
        }
    }
    return count;
}

} // namespace ContextMenuFromParent
