#pragma once

#include "engine/foundation/cursor.hpp"

namespace kes {

/// A search key or one end of a range: a record whose index fields are filled in.
struct TKESKey {
    bool operator==(const TKESKey&) const = default;

    /// Makes every field NULL and forgets the settings.
    void Reset(TKESCursor& cursor);
    /// How many leading fields of an index of `indexFieldCount` fields take part.
    int ComparedFieldCount(int indexFieldCount) const;

    platform::TByteVector Record;
    /// Whether a value has been given.
    bool Modified = false;
    /// Records with just this key lie outside.
    bool Exclusive = false;
    /// 0 for all the fields of the index.
    int FieldCount = 0;
};

/// The keys of an open table.
class TKESKeyBuffers {
public:
    explicit TKESKeyBuffers(TKESCursor& cursor);

    /// Gives the cursor the range between the two drafts, unless it has that already; returns whether it had not.
    bool SetCursorRange(int indexFieldCount);
    /// Takes the range from the cursor; returns whether it had one.
    bool ResetCursorRange();

    TKESKey Lookup;
    /// Drafts, until SetCursorRange.
    TKESKey RangeStart;
    TKESKey RangeEnd;
    /// The key that the table's fields show in the set-key state, and that key as it was before.
    TKESKey* Edited = &Lookup;
    TKESKey BeforeEdit;

private:
    TKESCursor& LCursor;
    TKESKey FAppliedStart;
    TKESKey FAppliedEnd;
};

}  // namespace kes
