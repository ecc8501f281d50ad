#pragma once

#include <tuple>

// A place in the camcorder clip grid: a section header (item -1) or an item of a section.
struct MTIndexPath
{
    int section = 0;
    int item = -1;

    static MTIndexPath header(int section) { return {section, -1}; }
    static MTIndexPath row(int section, int item) { return {section, item}; }
    bool isHeader() const { return item < 0; }
    bool operator==(const MTIndexPath &other) const { return section == other.section && item == other.item; }
    bool operator!=(const MTIndexPath &other) const { return !(*this == other); }
    bool operator<(const MTIndexPath &other) const
    {
        return std::tie(section, item) < std::tie(other.section, other.item);
    }
};
