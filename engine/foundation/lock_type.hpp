#pragma once

#include <cstdint>

namespace kes {

/// The locks that sessions take on a table. The numbers choose the lock bytes in the file.
enum TKESLockType : std::uint8_t {
    ltIS,    ///< the table is open
    ltS,     ///< it is being read
    ltSIRW,  ///< a record is being edited outside a transaction
    ltXIRW,  ///< a transaction has changed it, or is about to
    ltRW,    ///< changes are being written
    ltU,     ///< one record is locked
    ltX,     ///< nobody else has it open
};

/// How long to ask for a lock that another session holds.
struct TKESLockWait {
    int TryCount = 1;
    /// Milliseconds between two tries.
    int Delay = 0;
    /// Whether ltXIRW may be granted while other sessions hold ltSIRW.
    bool AllowXIRWAfterSIRW = true;
};

}  // namespace kes
