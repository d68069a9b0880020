#pragma once

#include "engine/components/data_set.hpp"

namespace kes {

/// Shows an open cursor of somebody else's as a dataset. The cursor must outlive it.
class TKESCursorDataSet final : public TKESDataSet {
public:
    explicit TKESCursorDataSet(TKESCursor& cursor) : TKESDataSet(nullptr), LCursor(cursor) {}
    ~TKESCursorDataSet() override { CloseQuietly(); }

private:
    TKESCursor& CreateHandle() override { return LCursor; }
    void DestroyHandle() override {}

    TKESCursor& LCursor;
};

}  // namespace kes
