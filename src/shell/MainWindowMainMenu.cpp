/*
 * Decides whether a page menu action can go to a given target and whether its menu item is
 * enabled. Validation first resolves the target through the forwarding check, so an item is
 * enabled only for an action that could also be forwarded. Methods are looked up by name through
 * Qt's meta-object, so a target has to expose them as slots or invokables.
 */
#include "MainWindowMainMenu.h"

#include "PageMenuTarget.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

namespace MainWindowMainMenu {

const QStringList &mainMenuActionNames()
{
    static const QStringList names {QStringLiteral("clickUploadingToYouTube:"),
                                    QStringLiteral("clickUploadingToFacebook:"),
                                    QStringLiteral("clickUploadingToVimeo:"),
                                    QStringLiteral("clickPauseMenuItem:"),
                                    QStringLiteral("clickResumeMenuItem:"),
                                    QStringLiteral("pauseAll:"),
                                    QStringLiteral("resumeAll:"),
                                    QStringLiteral("clickRetryAllMenuItem:"),
                                    QStringLiteral("clickDeleteMenuItem:"),
                                    QStringLiteral("clickDeleteAllMenuItem:")};
    return names;
}

QString methodName(const QString &action)
{
    return action.endsWith(QLatin1Char(':')) ? action.chopped(1) : action;
}

QObject *forwardingTargetForSelector(QObject *target, const QString &action)
{
    // The list is checked before the target, so an unlisted action is refused even when the target
    // has a method of that name.
    if (!target || !mainMenuActionNames().contains(action))
        return nullptr;
    const QByteArray name = methodName(action).toUtf8();
    const QMetaObject *meta = target->metaObject();
    // Counting from 0 takes in methods inherited from base classes too.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == name && method.methodType() != QMetaMethod::Signal
            && method.access() != QMetaMethod::Private)
            return target;
    }
    return nullptr;
}

bool validateMenuItem(QObject *target, const QString &action, bool sheetAttached)
{
    if (sheetAttached)
        return false;
    QObject *forwarded = forwardingTargetForSelector(target, action);
    if (!forwarded)
        return false;
    if (const auto *validating = dynamic_cast<const PageMenuTarget *>(forwarded)) {
        // Starts as false, so a target that leaves it untouched counts as not handling the action
        // and the item is disabled.
        bool isCare = false;
        const bool enabled = validating->validateMenuItem(action, &isCare);
        return isCare && enabled;
    }
    return true;
}

} // namespace MainWindowMainMenu
