#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/base_expression.hpp"
#include "engine/foundation/schema/field_defs.hpp"
#include "engine/foundation/session.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// A table's fields: the two forms of its records, its default values and its auto-increment counters.
class TKESBaseFieldManager {
public:
    /// Lays the fields out and starts the counters at their initial values.
    explicit TKESBaseFieldManager(TKESFieldDefs fieldDefs);

    const TKESFieldDefs& FieldDefs() const { return FFieldDefs; }
    void RenameField(int fieldNo, std::string newName);
    int MemoryRecordSize() const { return FMemoryRecordSize; }
    int DiskRecordSize() const { return FDiskRecordSize; }
    const std::vector<int>& BLOBFieldNumbers() const { return FBLOBFieldNumbers; }
    bool BlobFieldsPresent() const { return !FBLOBFieldNumbers.empty(); }

    /// Whether a record has the same bytes in both forms, so that copying converts it.
    bool IsDiskFormMemoryForm() const {
        return FRuns.size() == 1 && FRuns.front().DiskOffset == 0 && FRuns.front().MemoryOffset == 0 &&
               FRuns.front().Size == static_cast<std::size_t>(FMemoryRecordSize) &&
               FDiskRecordSize == FMemoryRecordSize && FBLOBFieldNumbers.empty();
    }
    /// Of a BLOB field only the stored location crosses between the forms; the rest of it is zeroed in memory.
    void DiskRecordBufferToMemRecordBuffer(platform::TBytes diskRecord, platform::TMutableBytes memRecord) const;
    void MemRecordBufferToDiskRecordBuffer(platform::TBytes memRecord, platform::TMutableBytes diskRecord) const;
    /// Whether two memory records would be stored as the same bytes.
    bool CompareRecordBuffers(platform::TBytes record1, platform::TBytes record2) const;

    /// Evaluates default expressions anew. BLOB fields get no default.
    void ApplyDefaultValuesToRecordBuffer(platform::TMutableBytes record);

    void InitLastAutoIncValues();
    /// Gives each auto-increment field that is NULL its next value, and lets a higher explicit value move the counter
    /// up. Raises 20160 when a sequence that does not cycle has passed its maximum or the width of its field.
    void ApplyAutoincsToRecordBuffer(TKESBaseSession& session, platform::TMutableBytes record);
    /// Puts the counters back to where the last ApplyAutoincsToRecordBuffer found them.
    void TakeBackAutoincs();
    /// The session's last value. Without one a multi-user session gets 30012, any other the table's counter.
    std::int64_t GetLastAutoinc(const TKESBaseSession& session, int fieldNo) const;

    /// The counters as a disk table stores them:
    ///
    ///     offset  size
    ///     0       4      n, the number of fields
    ///     4       8 * n  the last value of each field; 0 for those that do not count
    std::size_t MostUpdatedSize() const { return 4 + 8 * FLastAutoIncValues.size(); }
    /// Raises 20164 when `bytes` is too short or speaks of another number of fields.
    void LoadMostUpdated(platform::TBytes bytes);
    void SaveMostUpdated(platform::TMutableBytes bytes) const;

private:
    /// A stretch of a record that is the same in both forms.
    struct TRun {
        std::size_t MemoryOffset;
        std::size_t DiskOffset;
        std::size_t Size;
    };

    struct TDefault {
        int FieldNo;
        /// Null for a plain value.
        std::unique_ptr<TKESBaseExpression> Expression;
    };

    std::vector<TDefault> PrepareDefaults() const;
    std::int64_t GenerateNextAutoincValue(const TKESFieldDef& field);

    TKESFieldDefs FFieldDefs;
    int FMemoryRecordSize = 0;
    int FDiskRecordSize = 0;
    std::vector<TRun> FRuns;
    std::vector<int> FBLOBFieldNumbers;
    std::vector<int> FAutoincFieldNumbers;
    /// Parsed for the first new record, which most openings of a table never get to.
    std::optional<std::vector<TDefault>> FDefaults;
    std::vector<std::int64_t> FLastAutoIncValues;
    std::vector<std::int64_t> FPreviousAutoIncValues;
};

}  // namespace kes
