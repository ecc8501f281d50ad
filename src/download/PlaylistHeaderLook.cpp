#include "PlaylistHeaderLook.h"

#include "ConvertTaskLink.h"
#include "DownloadNode.h"
#include "DownloadedItem.h"
#include "LocalizedPlural.h"

PlaylistHeaderLook PlaylistHeaderLook::of(const DownloadNode &node)
{
    PlaylistHeaderLook look;
    const std::shared_ptr<DownloadNode> group = node.parentNode();
    look.firstTitle = group ? group->playlistName() : node.playlistName();
    const QList<std::shared_ptr<DownloadNode>> shown
        = group ? group->displayNodeArray() : QList<std::shared_ptr<DownloadNode>>();
    if (!shown.isEmpty()) {
        if (const auto first = shown.first()->downloadItem())
            look.secondTitle = first->fileName();
    }
    // The header row is one of the shown items: it is counted once.
    look.total = int(shown.size());
    if (look.total == 0)
        look.total = 1;

    // The conversions of the items, by their task's state: one not started yet waits (created, or held
    // before its start), a failed one failed, a finished or stopped one is done and not counted, any
    // other runs.
    const auto count = [&look](const DownloadNode &one) {
        const auto item = one.downloadItem();
        const auto task = item ? item->converterItem() : nullptr;
        if (!task) {
            // A record lets go of its task once the task has ended; a failure stays in its own state.
            if (item && item->taskStatus() == DownloadedItem::TaskFailed)
                ++look.failed;
            return;
        }
        const int state = task->state();
        if (state == ConvertTaskLink::Finished || state == ConvertTaskLink::Stopped)
            return;
        if (state == ConvertTaskLink::Created || state == 1)
            ++look.waiting;
        else if (state == ConvertTaskLink::Failed)
            ++look.failed;
        else
            ++look.running;
    };
    if (shown.isEmpty())
        count(node);
    for (const auto &one : shown)
        count(*one);

    if (look.failed > 0)
        look.failedInfo = localizedPlural(QStringLiteral("Failed: %dTasks"), look.failed);
    if (look.running == 0 && look.waiting == 0) {
        look.taskInfo = localizedPlural(QStringLiteral("Total: %dTasks"), look.total);
    } else {
        look.taskInfo = localizedPlural(QStringLiteral("Total: %dTasks"), look.waiting) + QLatin1Char(' ');
    }
    look.animationVisible = look.waiting > 0;
    return look;
}
