#include "engine/storage/btree/key_path.hpp"

#include "engine/foundation/exception.hpp"

namespace kes {

int TKESKeyPath::Compare(const TKESKeyPath& other) const {
    if (FCount != other.FCount) throw EKESException(20051, "Invalid index key path");
    for (int level = 0; level < FCount; ++level) {
        const TItem& mine = FItems[level];
        const TItem& theirs = other.FItems[level];
        if (mine.PageNo != theirs.PageNo) throw EKESException(20052, "Invalid index key path");
        if (mine.EntryNo != theirs.EntryNo) return mine.EntryNo < theirs.EntryNo ? -1 : 1;
    }
    return 0;
}

double TKESKeyPath::GetApproxRecNoInPercents() const {
    double before = 0;
    double total = 1;
    for (int level = FCount - 1; level >= 0; --level) {
        before += FItems[level].EntryNo * total;
        total *= FItems[level].EntryCount;
    }
    return before / total;
}

}  // namespace kes
