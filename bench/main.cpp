#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/catalogue_timings.hpp"
#include "bench/contender.hpp"
#include "bench/timing.hpp"
#include "engine/engine.hpp"
#include "platform/system/temporary_folder.hpp"

namespace kes::bench {
namespace {

constexpr const char* Usage = R"(usage: kes-bench [OPTION...] [MODE...] [WORKLOAD...]

Prints mode, workload, our milliseconds, the peer's, and the ratio; all modes and workloads unless some are named.
The modes are plain, catalogue and window.

  --rows N    the rows of table t (100000)
  --turns N   how often each side does the work; the median counts (5)
  --cpu-time  measure processor time, for a machine that is busy
  --alone     leave the peer out, for a profile or the peak of memory
)";

constexpr std::array Modes = {TMode{.Name = "plain"},
                              TMode{.Name = "catalogue", .Password = "benchmark-01", .MultiUser = true}};

/// The catalogue program itself, which has no peer.
constexpr const char* WindowMode = "window";

struct TWorkload {
    std::string_view Name;
    TAnswer (*Run)(TContender& side);
    /// The workload that writes what this one reads.
    std::string_view Needs = "bulk_insert";
    bool StartsClosed = false;
};

using enum TAnswer::TOrder;

constexpr TWorkload Workloads[] = {
    {"bulk_insert", [](TContender& side) { return side.BulkInsert(); }},
    {"auto_insert", [](TContender& side) { return side.AutoInsert(); }},
    {"lookup", [](TContender& side) { return side.Lookup(); }},
    {"browse", [](TContender& side) { return side.Browse(std::numeric_limits<std::int64_t>::max()); }},
    {"blob_write", [](TContender& side) { return side.WriteBlobs(); }, "blob_write"},
    {"blob_read", [](TContender& side) { return side.ReadBlobs(); }, "blob_write"},
    {.Name = "open",
     .Run =
         [](TContender& side) {
             side.Open();
             return side.Browse(30);
         },
     .StartsClosed = true},
    {"sql_filter",
     [](TContender& side) { return side.Query("SELECT * FROM t WHERE grp < 10 AND name LIKE '%a%'", Free); }},
    {"sql_sort", [](TContender& side) { return side.Query("SELECT * FROM t ORDER BY grp, name", Matters); }},
    {"sql_group",
     [](TContender& side) { return side.Query("SELECT grp, COUNT(*), MAX(id) FROM t GROUP BY grp", Free); }},
    {"sql_join",
     [](TContender& side) { return side.Query("SELECT t.name, g.label FROM t, g WHERE t.grp = g.grp", Free); }},
};

struct TOptions {
    int Rows = 100000;
    int Turns = 5;
    TTimeKind TimeKind = TTimeKind::Elapsed;
    bool Alone = false;
    std::vector<std::string_view> ModeNames;
    std::vector<std::string_view> WorkloadNames;
};

/// Nothing for arguments that make no sense.
std::optional<TOptions> ParseOptions(std::span<char* const> arguments) {
    TOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const auto* workload = std::ranges::find(Workloads, argument, &TWorkload::Name);
        if ((argument == "--rows" || argument == "--turns") && i + 1 < arguments.size()) {
            (argument == "--rows" ? options.Rows : options.Turns) = std::atoi(arguments[++i]);
        } else if (argument == "--cpu-time") {
            options.TimeKind = TTimeKind::Processor;
        } else if (argument == "--alone") {
            options.Alone = true;
        } else if (argument == WindowMode || std::ranges::find(Modes, argument, &TMode::Name) != Modes.end()) {
            options.ModeNames.push_back(argument);
        } else if (workload != std::end(Workloads)) {
            options.WorkloadNames.insert(options.WorkloadNames.end(), {argument, workload->Needs});
        } else {
            return std::nullopt;
        }
    }
    return options.Rows > 0 && options.Turns > 0 ? std::optional(options) : std::nullopt;
}

bool IsWanted(std::string_view name, const std::vector<std::string_view>& named) {
    return named.empty() || std::ranges::find(named, name) != named.end();
}

struct TResult {
    const TWorkload* Workload;
    TTimings Ours;
    TTimings Peers;
};

TAnswer Measure(const TWorkload& workload, TContender& side, TTimeKind timeKind, TTimings& timings) {
    if (workload.StartsClosed) side.Close();
    // Both sides share one heap. Settling it first keeps either from paying for tidying up what the other freed.
    ::malloc_trim(0);
    TAnswer answer;
    timings.Measure(timeKind, [&] { answer = workload.Run(side); });
    return answer;
}

void RunTurn(const TOptions& options, const TMode& mode, const TSampleData& data, std::vector<TResult>& results) {
    const platform::TTemporaryFolder folder;
    const auto ours = MakeKestrionContender(folder.Path() / "ours", mode, data);
    const auto peer = options.Alone ? nullptr : MakeSQLiteContender(folder.Path() / "peer", mode, data);
    for (TResult& result : results) {
        const TAnswer answer = Measure(*result.Workload, *ours, options.TimeKind, result.Ours);
        if (peer && answer != Measure(*result.Workload, *peer, options.TimeKind, result.Peers)) {
            throw std::runtime_error("The answers differ in " + std::string(result.Workload->Name));
        }
    }
}

void RunMode(const TOptions& options, const TMode& mode, const TSampleData& data) {
    std::vector<TResult> results;
    for (const TWorkload& workload : Workloads) {
        if (IsWanted(workload.Name, options.WorkloadNames)) results.push_back({&workload});
    }
    for (int turn = 0; turn < options.Turns; ++turn) RunTurn(options, mode, data, results);

    for (TResult& result : results) {
        const double ours = result.Ours.Median();
        std::printf("%s\t%s\t%.3f", mode.Name.data(), result.Workload->Name.data(), ours);
        if (!options.Alone) std::printf("\t%.3f\t%.2f", result.Peers.Median(), ours / result.Peers.Median());
        std::printf("\n");
    }
    std::fflush(stdout);
}

void Run(const TOptions& options) {
    const TKESEngine engine;
    const TSampleData data(options.Rows);
    for (const TMode& mode : Modes) {
        if (IsWanted(mode.Name, options.ModeNames)) RunMode(options, mode, data);
    }
    if (IsWanted(WindowMode, options.ModeNames) && options.WorkloadNames.empty()) {
        TCatalogueTimings timings = TimeCatalogue(data, options.Turns, options.TimeKind);
        std::printf("%s\tswitch_table\t%.3f\n", WindowMode, timings.SwitchTable.Median());
        std::printf("%s\tnext_row\t%.3f\n", WindowMode, timings.NextRow.Median());
    }
}

}  // namespace
}  // namespace kes::bench

int main(int argc, char* argv[]) {
    const auto options = kes::bench::ParseOptions({argv + 1, argv + argc});
    if (!options) {
        std::fputs(kes::bench::Usage, stderr);
        return 2;
    }
    try {
        kes::bench::Run(*options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kes-bench: %s\n", error.what());
        return 1;
    }
}
