#pragma once

#include <exception>

#include "platform/dataset/field.hpp"

namespace kes {

class TKESDataSet;

/// Carries the value of one field over into another, record after record. Between columns of the engine that have the
/// same type and size it goes byte for byte; otherwise it is converted by CopyDataSetFieldValue.
class TKESColumnCopy {
public:
    /// Both datasets are open, and stay so while this is used.
    TKESColumnCopy(const platform::TField& source, platform::TField& dest);

    /// From the source's active record into the record or key that the destination is editing.
    void CopyValue() const;

    const platform::TField& Source() const { return *LSource; }
    platform::TField& Dest() const { return *LDest; }

private:
    const platform::TField* LSource;
    platform::TField* LDest;
    /// Null unless the value goes byte for byte.
    TKESDataSet* LSourceDataSet;
    TKESDataSet* LDestDataSet;
};

/// Whether a failure to fill in or post a record lies in its values, as opposed to the table, the file or the system.
bool IsFaultOfRecord(const std::exception& error);

}  // namespace kes
