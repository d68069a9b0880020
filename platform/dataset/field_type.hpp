#pragma once

#include <cstdint>

namespace platform {

/// The kind of value that a dataset field or a parameter holds. Error messages show the numbers, so they stay.
enum TFieldType : std::uint8_t {
    ftUnknown,

    ftString,
    ftFixedChar,
    ftWideString,
    ftGuid,
    ftSmallint,
    ftWord,
    ftInteger,
    ftAutoInc,
    ftLargeint,
    ftFloat,
    ftCurrency,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftBytes,
    ftVarBytes,
    ftBlob,
    ftGraphic,
    ftMemo,
    ftFmtMemo,
    ftWideMemo,

    // A definition may name these; no field object has one of them.
    ftBCD,
    ftParadoxOle,
    ftTypedBinary,
    ftDBaseOle,
    ftOraBlob,
    ftOraClob,
    ftFMTBcd,
    ftFixedWideChar,
    ftShortint,
};

/// Whether values of the type lie outside the record and are reached through streams.
constexpr bool IsBlobType(TFieldType type) {
    return type >= ftBlob && type <= ftWideMemo;
}

}  // namespace platform
