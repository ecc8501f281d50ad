/*
 * Gives loader tests a delegate to observe and steer a load with, and a way to wait for its end.
 * Callbacks append to one call list, and some then consult an optional hook or preset answer that
 * the test installed before loading. The last callback sets the ended flag and keeps its user
 * info, from which the result accessors read. A test therefore starts a load, calls waitForEnd,
 * and only then looks at items, failures and cancelled files.
 */
#pragma once

#include "ZQMediaLoader.h"

#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <functional>
#include <optional>

// A loader delegate that records every call in order (name and user info) and lets a test answer
// the questions or act inside a callback.
class LoaderSpy : public ZQMediaLoaderDelegate
{
public:
    struct Call
    {
        QString name;
        QVariantMap info;
    };

    QList<Call> calls;
    bool ended = false;
    QVariantMap endInfo;

    // Runs inside the start-of-file callback with the live loader, so a test can cancel at an
    // exact point of the load.
    std::function<void(ZQMediaLoader &, const QVariantMap &)> onStartFile;
    // Left unset, the base class answers. When set, a returned nullopt refuses the file and a text
    // is the path to load in its place.
    std::function<std::optional<QString>(const QVariant &)> pathAnswer;
    std::function<std::optional<QString>(const QVariant &)> nameAnswer;
    // Left unset, it counts as yes.
    std::optional<bool> analyseAnswer;

    QStringList names() const
    {
        QStringList list;
        for (const auto &c : calls)
            list << c.name;
        return list;
    }
    IM_MediaItemList items() const { return ZQMediaLoader::loadedItems(endInfo); }
    // This and cancelled() read the end info, so both are empty lists until the load has ended.
    QVariantList failed() const { return endInfo.value(ZQMediaLoaderKeys::FailLoadFilesKey).toList(); }
    QVariantList cancelled() const { return endInfo.value(ZQMediaLoaderKeys::CancelItemsKey).toList(); }

    void mediaLoaderDidStartLoad(ZQMediaLoader &, const QVariantMap &info) override { record("start", info); }
    bool mediaLoaderShouldAnalysisWhenLoadDVD(ZQMediaLoader &) override
    {
        // The callback carries no user info, so an empty map is recorded.
        record("shouldAnalysis", {});
        return analyseAnswer.value_or(true);
    }
    void mediaLoaderDidStartAnalysisDVD(ZQMediaLoader &, const QVariantMap &info) override
    {
        record("startAnalysis", info);
    }
    void mediaLoaderDidStartLoadFile(ZQMediaLoader &loader, const QVariantMap &info) override
    {
        // Recorded before the hook runs, so names() already holds this startFile when the hook
        // looks at it.
        record("startFile", info);
        if (onStartFile)
            onStartFile(loader, info);
    }
    std::optional<QString> mediaLoaderLoadPathForFile(ZQMediaLoader &loader, const QVariant &file,
                                                      const QVariantMap &info) override
    {
        record("loadPath", info);
        return pathAnswer ? pathAnswer(file) : ZQMediaLoaderDelegate::mediaLoaderLoadPathForFile(loader, file, info);
    }
    std::optional<QString> mediaLoaderMediaNameForFile(ZQMediaLoader &, const QVariant &file,
                                                       const QVariantMap &info) override
    {
        record("mediaName", info);
        return nameAnswer ? nameAnswer(file) : std::nullopt;
    }
    bool mediaLoaderIsLoadingFailedForFile(ZQMediaLoader &, const QVariant &file,
                                           const IM_MediaItemList &items) override
    {
        // The callback has no info map, so one is built from the file and its item count. A file
        // fails exactly when it brought no items.
        record("isFailed", {{QStringLiteral("file"), file}, {QStringLiteral("count"), items.size()}});
        return items.isEmpty();
    }
    std::optional<IM_MediaItemList> mediaLoaderItemsShouldLoadFromItems(ZQMediaLoader &, const IM_MediaItemList &items,
                                                                        const QVariantMap &info) override
    {
        record("itemsShouldLoad", info);
        return items;
    }
    void mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &info) override
    {
        record("end", info);
        ended = true;
        endInfo = info;
    }

private:
    void record(const char *name, const QVariantMap &info) { calls << Call {QString::fromLatin1(name), info}; }
};

// A list of texts written as C strings.
inline QStringList L(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// Waits until the loader told its delegate that the load ended.
inline bool waitForEnd(const LoaderSpy &spy, int ms = 60000)
{
    // qWaitFor keeps the event loop running while it polls, so queued callbacks can arrive. It
    // returns false if the end has not come within ms.
    return QTest::qWaitFor([&] { return spy.ended; }, ms);
}
