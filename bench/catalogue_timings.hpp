#pragma once

#include "bench/sample_data.hpp"
#include "bench/timing.hpp"

namespace kes::bench {

struct TCatalogueTimings {
    /// From the click on a table of games until the window is painted.
    TTimings SwitchTable;
    /// The same for a step to the next game.
    TTimings NextRow;
};

/// Drives the catalogue's own window, off the screen, in an installation of its own. The table has a game for every
/// tenth row of the sample data. Call it once in a process.
TCatalogueTimings TimeCatalogue(const TSampleData& data, int turns, TTimeKind timeKind);

}  // namespace kes::bench
