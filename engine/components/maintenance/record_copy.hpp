#pragma once

#include <cstdint>
#include <string>

#include "engine/components/adv_defs.hpp"
#include "engine/components/maintenance/long_operation.hpp"
#include "platform/base/exception.hpp"
#include "platform/dataset/data_set.hpp"

namespace kes {

/// The destination of a copy has failed, whatever the records were like.
class EKESDestinationError : public platform::EException {
public:
    using EException::EException;
};

struct TKESRecordCopyOptions {
    /// The table that the log speaks of.
    std::string OwnerName;
    /// After logging an error, go on instead of raising it: a field stays NULL, a record is left out.
    bool IgnoreErrors = false;
    /// The destination is a new table of the engine that nobody else uses. Its records are committed in batches, and a
    /// failure of its own ends the copy even when errors are ignored, as EKESDestinationError.
    bool PrivateDestination = false;
    /// The destination's columns with the object ids that they had in the source, which is then the engine's too. A
    /// column that is not claimed by its id is matched by its name.
    const TKESAdvFieldDefs* MatchByObjectID = nullptr;

    /// Called after the first record, and then about once a percent, but at least every 30 records.
    TKESProgressReport OnProgress;
    int MinProgress = 0;
    int MaxProgress = 100;
};

enum class TKESCopyResult : std::uint8_t { Complete, ErrorsLogged, Stopped };

/// Inserts every record of `source` into `dest`; both are open. Errors and a stop are added to `log`. The source ends
/// on the record that it was on, and what was posted stays, however the copy ends.
TKESCopyResult CopyDataSetRecords(platform::TDataSet& source, platform::TDataSet& dest, std::string& log,
                                  const TKESRecordCopyOptions& options);

/// Goes back to a record, unless it is gone.
void ReturnToBookmark(platform::TDataSet& dataSet, const platform::TBookmark& bookmark) noexcept;

}  // namespace kes
