#pragma once

// What the accessibility tests share: the theme and skin loaded, the factories installed, addresses
// that links would open caught instead, and a runner that does one thing to a control twice, once as
// a user (a click, a key) in one window and once through an accessible action in an identical window,
// and tells what each changed: the signals the control sent and what its interface reports after.

#include "AccessibleControl.h"
#include "LinkOpener.h"
#include "ViewAccessibility.h"
#include "ZQTextFieldURL.h"
#include "widgets/ControlsTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace AccessibilityTest {

inline QAccessibleInterface *accessible(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w);
}

// The n-th child of an interface that stands for a self-drawn item rather than a widget.
inline QAccessibleInterface *itemChild(QAccessibleInterface *iface, int n)
{
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        QAccessibleInterface *c = iface->child(i);
        if (c && !c->object() && n-- == 0)
            return c;
    }
    return nullptr;
}

inline QStringList actionsOf(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *a = iface ? iface->actionInterface() : nullptr;
    return a ? a->actionNames() : QStringList();
}

// Every signal of an object, counted: "clicked(bool) x1, ...", in declaration order.
class SignalLog
{
public:
    explicit SignalLog(QObject *object)
    {
        const QMetaObject *mo = object->metaObject();
        for (int i = 0; i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Signal || m.methodSignature() == "destroyed()"
                || m.methodSignature() == "destroyed(QObject*)" || m.methodSignature() == "objectNameChanged(QString)")
                continue;
            auto spy = std::make_unique<QSignalSpy>(object, m);
            if (spy->isValid())
                spies_.push_back({QString::fromLatin1(m.methodSignature()), std::move(spy)});
        }
    }
    QString summary() const
    {
        QStringList parts;
        for (const auto &[name, spy] : spies_)
            if (spy->count() > 0)
                parts << QStringLiteral("%1 x%2").arg(name).arg(spy->count());
        return parts.join(QStringLiteral(", "));
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies_;
};

// What an interface reports that a click may change: check and press states, the value, the selected
// items, and whether a menu opened.
inline QString observe(QAccessibleInterface *iface)
{
    QStringList parts;
    const QAccessible::State s = iface->state();
    parts << QStringLiteral("checked=%1 mixed=%2 pressed=%3 expanded=%4")
                 .arg(s.checked)
                 .arg(s.checkStateMixed)
                 .arg(s.pressed)
                 .arg(s.expanded);
    if (QAccessibleValueInterface *v = iface->valueInterface())
        parts << QStringLiteral("value=%1").arg(v->currentValue().toDouble());
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *c = iface->child(i); c && !c->object() && c->state().selected)
            parts << QStringLiteral("selected=%1").arg(c->text(QAccessible::Name));
    QWidget *popup = QApplication::activePopupWidget();
    parts << QStringLiteral("popup=%1")
                 .arg(popup ? QString::fromLatin1(popup->metaObject()->className()) : QStringLiteral("none"));
    return parts.join(QLatin1Char(' '));
}

class Fixture : public ControlsTest::Fixture
{
protected:
    void SetUp() override
    {
        ControlsTest::Fixture::SetUp();
        ViewAccessibility::install();
        LinkOpener::setOpenerForTesting([this](const QUrl &url) {
            opened_ << url.toString();
            return true;
        });
        ZQTextFieldURL::setUrlOpener([this](const QUrl &url) {
            opened_ << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        closePopups();
        LinkOpener::setOpenerForTesting({});
        ZQTextFieldURL::setUrlOpener({});
    }

    static void closePopups()
    {
        for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i) {
            QApplication::activePopupWidget()->close();
            QApplication::processEvents();
        }
    }

    // One thing done to a control: found in a freshly built window, pressed through the interface of
    // the control (or of its item-th self-drawn item) with the named action, or by the user's way.
    struct Case
    {
        const char *what;
        std::function<QWidget *(QWidget &window)> find;
        int item;
        QAccessible::Role role;
        const char *name;
        QString action;
        std::function<void(QWidget &)> user;
        std::function<void(QWidget &)> setup = {};
        // Whose signals tell what happened (the control itself unless given).
        std::function<QObject *(QWidget &)> signalSource = {};
        // What else a click changed, where neither a signal nor the interface tells it (a delegate's
        // calls, a look the control keeps).
        std::function<QString(QWidget &)> extra = {};
    };
    struct Outcome
    {
        QString before, signalsSent, after, extra;
        QStringList opened;
    };
    using Build = std::function<std::shared_ptr<QWidget>()>;

    // Lets what an action or a click set going run: ours run from the event loop, Qt's own buttons
    // hold themselves down for a moment and click when they come up again.
    static void settle(QWidget *w)
    {
        QTest::qWait(30);
        auto *button = qobject_cast<QAbstractButton *>(w);
        for (int i = 0; button && button->isDown() && i < 200; ++i)
            QTest::qWait(10);
        QTest::qWait(30);
    }

    // A window built and shown; self-drawn strips lay their items out when they paint, so it is
    // painted once too.
    static std::shared_ptr<QWidget> shown(const Build &build)
    {
        const std::shared_ptr<QWidget> window = build();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        (void)window->grab();
        return window;
    }

    Outcome run(const Case &c, const Build &build, bool byAction)
    {
        const std::shared_ptr<QWidget> window = shown(build);
        QWidget *w = c.find(*window);
        if (!w) {
            ADD_FAILURE() << "control not found";
            return {};
        }
        if (c.setup)
            c.setup(*w);
        QAccessibleInterface *control = accessible(w);
        QAccessibleInterface *target = c.item >= 0 ? itemChild(control, c.item) : control;
        if (!target) {
            ADD_FAILURE() << "no accessible item " << c.item;
            return {};
        }
        opened_.clear();
        Outcome o;
        o.before = observe(control);
        SignalLog log(c.signalSource ? c.signalSource(*w) : w);
        if (byAction) {
            EXPECT_EQ(target->role(), c.role);
            EXPECT_EQ(target->text(QAccessible::Name), QString::fromUtf8(c.name));
            EXPECT_FALSE(target->state().disabled);
            EXPECT_TRUE(actionsOf(target).contains(c.action)) << actionsOf(target).join(QLatin1Char(',')).toStdString();
            if (QAccessibleActionInterface *a = target->actionInterface())
                a->doAction(c.action);
        } else {
            c.user(*w);
        }
        settle(w);
        o.signalsSent = log.summary();
        o.after = observe(control);
        o.extra = c.extra ? c.extra(*w) : QString();
        o.opened = opened_;
        closePopups();
        return o;
    }

    // Each case by the user and by its action in identical windows: the same signals, the same
    // reported state after, the same addresses opened; and the click did something.
    void expectActionsDoWhatTheUserDoes(const std::vector<Case> &cases, const Build &build)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const Outcome user = run(c, build, false);
            const Outcome action = run(c, build, true);
            EXPECT_EQ(action.signalsSent.toStdString(), user.signalsSent.toStdString());
            EXPECT_EQ(action.after.toStdString(), user.after.toStdString());
            EXPECT_EQ(action.extra.toStdString(), user.extra.toStdString());
            EXPECT_EQ(action.opened, user.opened);
            EXPECT_TRUE(!user.signalsSent.isEmpty() || user.after != user.before || !user.opened.isEmpty()
                        || !user.extra.isEmpty())
                << "the user's way did nothing: " << user.after.toStdString();
        }
    }

    // A disabled control says so, offers none of the actions that change it, and ignores them when
    // asked anyway.
    void expectDisabledIgnoresActions(const Case &c, const Build &build)
    {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<QWidget> window = shown(build);
        QWidget *w = c.find(*window);
        ASSERT_NE(w, nullptr);
        if (c.setup)
            c.setup(*w);
        QAccessibleInterface *control = accessible(w);
        QAccessibleInterface *target = c.item >= 0 ? itemChild(control, c.item) : control;
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->role(), c.role);
        EXPECT_EQ(target->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_TRUE(target->state().disabled);
        const QStringList changing {
            QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction(),
            QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::increaseAction(),
            QAccessibleActionInterface::decreaseAction()};
        for (const QString &name : actionsOf(target))
            EXPECT_FALSE(changing.contains(name)) << name.toStdString();
        opened_.clear();
        const QString before = observe(control);
        SignalLog log(c.signalSource ? c.signalSource(*w) : w);
        if (QAccessibleActionInterface *a = target->actionInterface())
            for (const QString &name : changing)
                a->doAction(name);
        settle(w);
        EXPECT_EQ(log.summary().toStdString(), "");
        EXPECT_EQ(observe(control).toStdString(), before.toStdString());
        EXPECT_TRUE(opened_.isEmpty());
        closePopups();
    }

    // Every control of ours in a window (but the passive backgrounds named) has a role of its own, and
    // every one that can be pressed has a name, and so has every pressable item.
    static void expectEveryControlFindable(QWidget &window, const QStringList &passive = {})
    {
        const QStringList pressing {QAccessibleActionInterface::pressAction(),
                                    QAccessibleActionInterface::toggleAction(),
                                    QAccessibleActionInterface::showMenuAction()};
        auto canPress = [&](QAccessibleInterface *i) {
            for (const QString &a : actionsOf(i))
                if (pressing.contains(a))
                    return true;
            return false;
        };
        int ours = 0;
        for (QWidget *w : window.findChildren<QWidget *>()) {
            const QString cls = QString::fromLatin1(w->metaObject()->className());
            QAccessibleInterface *iface = accessible(w);
            ASSERT_NE(iface, nullptr) << cls.toStdString();
            if (!cls.startsWith(QLatin1Char('Q')) && !passive.contains(cls)) {
                ++ours;
                EXPECT_NE(iface->role(), QAccessible::Client) << cls.toStdString() << " has no role of its own";
            }
            // The corner button of Qt's tables (select all) is Qt's own and has no name there.
            if (canPress(iface) && cls != QLatin1String("QTableCornerButton")) {
                EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << cls.toStdString() << " has no name";
            }
            // Items of our self-drawn controls (Qt's table cells answer for themselves).
            if (!dynamic_cast<AccessibleControl *>(iface))
                continue;
            for (int n = 0; QAccessibleInterface *item = itemChild(iface, n); ++n) {
                if (canPress(item)) {
                    EXPECT_FALSE(item->text(QAccessible::Name).isEmpty()) << cls.toStdString() << " item " << n;
                }
            }
        }
        EXPECT_GT(ours, 0);
    }

    QStringList opened_;
};

} // namespace AccessibilityTest
