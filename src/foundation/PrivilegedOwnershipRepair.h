#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Gives a folder tree back to the account that runs the application, with administrator rights:
// "pkexec /bin/chown -R -P -h -- <uid>:<gid> <folder>", an argument list (never a shell), so that
// only the ownership of that one tree changes; symbolic links inside it are changed themselves,
// never followed. Modes are left alone: once the tree is the user's again, the user's own repair
// (FolderPermissionRepair) restores u+rwX without any rights.
//
// pkexec asks for the password in polkit's own dialog. Its answer is told apart by the status:
// 126 the dialog was dismissed, 127 the rights were refused; any other non-zero status is a failure
// of chown itself.
//
// Main thread.
class PrivilegedOwnershipRepair
{
public:
    enum class Outcome { Granted, Refused, Dismissed, Unavailable, Failed };

    static constexpr int kDismissedStatus = 126;
    static constexpr int kRefusedStatus = 127;

    // The program run with the rights and its arguments, for the account running this process.
    static QString launchPath();
    static QStringList arguments(const QString &folder);
    static Outcome outcomeOf(int status);
    // What the user is told when the tree was not given back ("" for Granted).
    static QString messageFor(Outcome outcome, int status, const QString &folder);

    // Starts the repair and returns at once; done gets the outcome and the status on the main thread
    // (also when no way to ask for rights exists). The task lives as a child of context: gone with
    // it, done is not called.
    static void run(const QString &folder, QObject *context, std::function<void(Outcome, int status)> done);
};
