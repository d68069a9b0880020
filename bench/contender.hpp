#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bench/sample_data.hpp"

namespace kes::bench {

/// How a database is opened: single-user and plain, or multi-user and encrypted as the catalogue does.
struct TMode {
    bool IsEncrypted() const { return !Password.empty(); }

    std::string_view Name;
    std::string_view Password;
    bool MultiUser = false;
};

/// A digest of the rows that a workload saw, by which the two sides are compared.
class TAnswer {
public:
    enum class TOrder : std::uint8_t { Matters, Free };

    explicit TAnswer(TOrder order = TOrder::Matters) : FOrder(order) {}
    bool operator==(const TAnswer&) const = default;

    void Add(std::int64_t number) { FRow = (FRow + static_cast<std::uint64_t>(number)) * Scrambler + 1; }
    void Add(std::string_view text) { Add(static_cast<std::int64_t>(std::hash<std::string_view>()(text))); }
    void EndRow() {
        FDigest = (FOrder == TOrder::Matters ? FDigest * Scrambler : FDigest) + (FRow ^ FRow >> 29) * Scrambler;
        FRow = 0;
        ++FRowCount;
    }

    std::int64_t RowCount() const { return FRowCount; }

private:
    static constexpr std::uint64_t Scrambler = 0x9E3779B97F4A7C15;

    TOrder FOrder;
    std::uint64_t FRow = 0;
    std::uint64_t FDigest = 0;
    std::int64_t FRowCount = 0;
};

/// One side of the comparison, with a new database of its own in which t and b are empty and g is filled. Neither side
/// waits for the disk.
class TContender {
public:
    virtual ~TContender() = default;

    /// In one transaction, or each row in its own.
    virtual TAnswer BulkInsert() = 0;
    virtual TAnswer AutoInsert() = 0;
    virtual TAnswer Lookup() = 0;
    /// The first `rowLimit` rows by name, under one share lock.
    virtual TAnswer Browse(std::int64_t rowLimit) = 0;
    virtual TAnswer WriteBlobs() = 0;
    virtual TAnswer ReadBlobs() = 0;
    /// From the text to the last row.
    virtual TAnswer Query(const std::string& sql, TAnswer::TOrder order) = 0;

    virtual void Open() = 0;
    virtual void Close() = 0;
};

std::unique_ptr<TContender> MakeKestrionContender(const std::filesystem::path& file, const TMode& mode,
                                                  const TSampleData& data);
std::unique_ptr<TContender> MakeSQLiteContender(const std::filesystem::path& file, const TMode& mode,
                                                const TSampleData& data);

}  // namespace kes::bench
