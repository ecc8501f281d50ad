#pragma once

#include "AppPaths.h"
#include "ConvertDialogs.h"
#include "ConvertingViewCtrl.h"
#include "ConvertingViewCtrlDelegate.h"
#include "EncFormatMgr.h"
#include "FakeConvertTask.h"
#include "FakeMediaLoader.h"
#include "FakePowerManager.h"
#include "IM_ConvertTask.h"
#include "NotificationCenter.h"
#include "PowerManager.h"
#include "UserDefaults.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace ConvertTestSupport {

// Answers the list's questions from a script and records what it was told.
class ScriptedDialogs : public ConvertDialogs
{
public:
    QStringList messages;
    QStringList warnings;
    QStringList questions;
    QStringList replaceMessages;
    QList<bool> replaceOffers;
    QList<int> questionAnswers; // taken in order; 0 (closed) when none is left
    QList<int> replaceAnswers;
    int question3Answer = 0;
    bool confirmDelete = true;
    int confirmDeleteCalls = 0;

    void showMessage(const QString &text) override { messages << text; }
    void showWarning(const QString &text, const QString &title) override
    {
        warnings << title + QStringLiteral(": ") + text;
    }
    int question(const QString &text, const QString &, const QString &) override
    {
        questions << text;
        return questionAnswers.isEmpty() ? 0 : questionAnswers.takeFirst();
    }
    int question3(const QString &text, const QString &, const QString &, const QString &, const QString &) override
    {
        questions << text;
        return question3Answer;
    }
    int replaceConfirm(const QString &message, bool offerApplyToAll) override
    {
        replaceMessages << message;
        replaceOffers << offerApplyToAll;
        return replaceAnswers.isEmpty() ? 0 : replaceAnswers.takeFirst();
    }
    bool confirmDeleteItems() override
    {
        ++confirmDeleteCalls;
        return confirmDelete;
    }
    bool confirmDeleteAllItems() override
    {
        ++confirmDeleteCalls;
        return confirmDelete;
    }
};

// Records what the list tells its page.
class RecordingPage : public ConvertingViewCtrlDelegate
{
public:
    QList<bool> convertStates;
    QList<bool> mergeEnabled;
    QStringList finishedOutputs;
    int sameAsSourceSwitchedOff = 0;
    std::function<void(IM_ConvertTask &)> onFinish;

    void convertingViewChangeConvertState(ConvertingViewCtrl &, bool converting) override
    {
        convertStates << converting;
    }
    void convertingViewChangeMergeEnabled(ConvertingViewCtrl &, bool enabled) override { mergeEnabled << enabled; }
    void convertingViewConverterFinish(ConvertingViewCtrl &, IM_ConvertTask &task) override
    {
        finishedOutputs << task.outputFile();
        if (onFinish)
            onFinish(task);
    }
    void convertingViewConvertSameAsSource(ConvertingViewCtrl &) override { ++sameAsSourceSwitchedOff; }
};

QString catalogueFile();
// A fresh shared catalogue read from the source tree.
void installCatalogue();

// A plain file item (not on disk) with 320x240 video and stereo audio unless told otherwise.
IM_MediaItemPtr fakeItem(const QString &path, double length = 1.0, bool video = true, bool audio = true);

// Generated media: 1 s (or the given length), 160x120 H.264 + AAC in MP4.
QString clip(double seconds = 1.0, const QString &name = QString());
// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000);
// Probes a file; its duration, or a negative value when it cannot be read (or has no stream).
double probedDuration(const QString &path);

// Fresh settings, catalogue, power manager and a counter of "TimeForScheduledTask" for every test.
class ConvertFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Statuses of the list's rows, in order.
    static QList<int> statuses(const ConvertingViewCtrl &list);
    static QStringList titles(const ConvertingViewCtrl &list);

    FakePowerManager *power = nullptr;
    int scheduledPosts = 0;
    ObserverToken scheduledObserver;
};

} // namespace ConvertTestSupport
