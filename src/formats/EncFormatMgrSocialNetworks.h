#pragma once

// Format IDs of the social-network uploads: network 0 to 2, quality 0 to 2.
namespace SocialNetworks {

// 84 + network; -1 for another network.
int socialNetworksFormat(int network);
// The format of a network at a quality; -1 outside the table.
int socialNetworksFormatWithQuality(int network, int quality);

} // namespace SocialNetworks
