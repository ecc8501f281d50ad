/*
 * Maps a network and a quality to fixed format IDs.
 */
#include "EncFormatMgrSocialNetworks.h"

int SocialNetworks::socialNetworksFormat(int network)
{
    return network >= 0 && network <= 2 ? 84 + network : -1;
}

int SocialNetworks::socialNetworksFormatWithQuality(int network, int quality)
{
    // Rows are networks, columns qualities. IDs do not rise with quality: network 0 gives 100063,
    // 100061, 100062.
    static const int table[3][3] = {
        {100063, 100061, 100062},
        {100066, 100064, 100065},
        {100069, 100067, 100068},
    };
    if (network < 0 || network > 2 || quality < 0 || quality > 2)
        return -1;
    return table[network][quality];
}
