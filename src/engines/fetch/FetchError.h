#pragma once

#include <QString>

// Why an analysis or a download failed. code: the program's exit status, or a negative value when the
// program could not be started (-1) or crashed (-2). message: the program's last error line.
// details: what a problem report needs, the version of the downloader program first.
// reason: what the failure comes to for the person, when it is one of the common cases.
struct FetchError
{
    enum class Reason { Other, NotFound, Forbidden, NoVideo, Network };
    int code = 0;
    QString message;
    QString details;
    Reason reason = Reason::Other;
};
