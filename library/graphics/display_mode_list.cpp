// Merging adapter modes into the display-mode list and answering whether a mode is available.
#include "graphics/display_mode_list.h"

// A format number is reduced to a bit depth, and size plus depth decides whether two modes count
// as the same. Adding a mode scans the list linearly with that test, while the availability query
// compares the format number kept in each entry.
int FormatBitDepth(std::uint32_t format) {
    switch (format) {
        case 21:
        case 22:
            return 32;
        case 23:
        case 24:
        case 25:
        case 26:
            return 16;
        default:
            return 0;
    }
}

void AddDisplayMode(std::vector<DisplayModeEntry>& list, const DisplayModeEntry& mode) {
    const int depth = FormatBitDepth(mode.format);
    for (DisplayModeEntry& kept : list) {
        if (kept.width == mode.width && kept.height == mode.height &&
            FormatBitDepth(kept.format) == depth) {
            // Only the rate is merged: 800x600 in format 22 at 60, then in format 21 at 75, leaves
            // one entry with format 22 and 75.
            if (mode.refreshRate > kept.refreshRate) kept.refreshRate = mode.refreshRate;
            return;
        }
    }
    list.push_back(mode);
}

int ListHasDisplayMode(const std::vector<DisplayModeEntry>& list, int width, int height,
                       int depth) {
    for (const DisplayModeEntry& e : list) {
        if (static_cast<int>(e.width) != width || static_cast<int>(e.height) != height) continue;
        // A depth other than 16 or 32 matches no entry, so the answer is 0.
        const bool match = depth == 32   ? (e.format == 21 || e.format == 22)
                           : depth == 16 ? (e.format == 23 || e.format == 24 || e.format == 25)
                                         : false;
        if (match) return 1;
    }
    return 0;
}
