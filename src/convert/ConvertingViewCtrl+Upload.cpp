/*
 * Handles the upload entries of the menu: validation depends on the list's state, while choosing a
 * site starts nothing.
 */
#include "ConvertingViewCtrl.h"

void ConvertingViewCtrl::clickUploadingToSocial(int site)
{
    (void)site; // there is no upload window to run the conversions for
}

bool ConvertingViewCtrl::validateMenuItem(const QString &action, bool *isCare) const
{
    static const QStringList uploads {QStringLiteral("clickUploadingToYouTube:"),
                                      QStringLiteral("clickUploadingToFacebook:"),
                                      QStringLiteral("clickUploadingToVimeo:")};
    if (!uploads.contains(action))
        return false;
    // Set only for the three upload actions; for others the caller's value stays untouched.
    if (isCare)
        *isCare = true;
    return !isHasTask() && !getMediaNodeArray().isEmpty();
}
