#pragma once

class EncFormatMgr;

// Catalogue conveniences.
namespace Common {

// The largest format ID of the catalogue (top categories, their sub-categories and formats),
// custom formats only when includeCustom; -1 when the catalogue has no category.
int maxFormatID(const EncFormatMgr &catalogue, bool includeCustom);

} // namespace Common
