#include "engine/storage/table/field_manager.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/record_buffer.hpp"
#include "engine/foundation/values/memory_form.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

bool FitsInteger(TKESBaseFieldType type, std::int64_t value) {
    std::array<std::byte, sizeof value> stored{};
    StoreInteger(type, stored, value);
    return LoadInteger(type, stored) == value;
}

bool IsWithinSequence(const TKESFieldDef& field, std::int64_t value) {
    return (field.AutoincMaxValue == 0 || value <= field.AutoincMaxValue) && FitsInteger(field.BaseFieldType, value);
}

}  // namespace

TKESBaseFieldManager::TKESBaseFieldManager(TKESFieldDefs fieldDefs) : FFieldDefs(std::move(fieldDefs)) {
    FFieldDefs.RecalcFieldOffsets();
    FMemoryRecordSize = FFieldDefs.GetMemoryRecordBufferSize();
    FDiskRecordSize = FFieldDefs.GetDiskRecordBufferSize();

    FRuns.push_back({0, 0, static_cast<std::size_t>(FFieldDefs.NullBitmapSize())});
    for (const TKESFieldDef& field : FFieldDefs) {
        const auto memoryOffset = static_cast<std::size_t>(field.MemoryOffset);
        if (FRuns.back().MemoryOffset + FRuns.back().Size != memoryOffset) {
            FRuns.push_back({memoryOffset, static_cast<std::size_t>(field.DiskOffset), 0});
        }
        FRuns.back().Size += field.DiskDataSize;
        if (field.IsBLOB()) FBLOBFieldNumbers.push_back(field.FieldNoReference);
        if (field.IsAutoinc()) FAutoincFieldNumbers.push_back(field.FieldNoReference);
    }
    InitLastAutoIncValues();
}

void TKESBaseFieldManager::RenameField(int fieldNo, std::string newName) {
    FFieldDefs[fieldNo].Name = std::move(newName);
}

void TKESBaseFieldManager::DiskRecordBufferToMemRecordBuffer(TBytes diskRecord, TMutableBytes memRecord) const {
    for (const TRun& run : FRuns) std::memcpy(&memRecord[run.MemoryOffset], &diskRecord[run.DiskOffset], run.Size);
    for (const int fieldNo : FBLOBFieldNumbers) {
        const TMutableBytes rest = FFieldDefs[fieldNo].MutableDataIn(memRecord).subspan(TKESPageItemID::StoredSize);
        std::fill(rest.begin(), rest.end(), std::byte{0});
    }
}

void TKESBaseFieldManager::MemRecordBufferToDiskRecordBuffer(TBytes memRecord, TMutableBytes diskRecord) const {
    for (const TRun& run : FRuns) std::memcpy(&diskRecord[run.DiskOffset], &memRecord[run.MemoryOffset], run.Size);
}

bool TKESBaseFieldManager::CompareRecordBuffers(TBytes record1, TBytes record2) const {
    return std::all_of(FRuns.begin(), FRuns.end(), [&](const TRun& run) {
        return std::memcmp(&record1[run.MemoryOffset], &record2[run.MemoryOffset], run.Size) == 0;
    });
}

void TKESBaseFieldManager::ApplyDefaultValuesToRecordBuffer(TMutableBytes record) {
    if (!FDefaults) FDefaults = PrepareDefaults();
    for (const auto& [fieldNo, expression] : *FDefaults) {
        const TKESFieldDef& field = FFieldDefs[fieldNo];
        const TKESVariant& value = expression ? expression->GetValue() : field.DefaultValue;
        if (IsStringFieldType(field.BaseFieldType) && !value.IsNull()) {
            // Cut to the column, as a text that is given is.
            TKESVariant text;
            text.Link(value);
            text.Cast(field.BaseFieldType);
            SetRecordFieldData(field, text.Data(), record);
        } else {
            SetRecordFieldValue(field, record, value);
        }
    }
}

void TKESBaseFieldManager::InitLastAutoIncValues() {
    FLastAutoIncValues.assign(FFieldDefs.Count(), 0);
    for (const int fieldNo : FAutoincFieldNumbers)
        FLastAutoIncValues[fieldNo] = FFieldDefs[fieldNo].AutoincInitialValue;
}

void TKESBaseFieldManager::ApplyAutoincsToRecordBuffer(TKESBaseSession& session, TMutableBytes record) {
    if (FAutoincFieldNumbers.empty()) return;
    FPreviousAutoIncValues = FLastAutoIncValues;
    for (const int fieldNo : FAutoincFieldNumbers) {
        const TKESFieldDef& field = FFieldDefs[fieldNo];
        if (IsFieldNull(field, record)) {
            StoreInteger(field.BaseFieldType, field.MutableDataIn(record), GenerateNextAutoincValue(field));
            SetFieldNull(field, record, false);
        } else {
            const std::int64_t given = LoadInteger(field.BaseFieldType, field.DataIn(record));
            if (given <= FLastAutoIncValues[fieldNo]) continue;
            FLastAutoIncValues[fieldNo] = given;
        }
        session.SetObject({field.ObjectID, FLastAutoIncValues[fieldNo]});
    }
}

void TKESBaseFieldManager::TakeBackAutoincs() {
    if (!FPreviousAutoIncValues.empty()) FLastAutoIncValues = FPreviousAutoIncValues;
}

std::int64_t TKESBaseFieldManager::GetLastAutoinc(const TKESBaseSession& session, int fieldNo) const {
    const TKESFieldDef& field = FFieldDefs[fieldNo];
    if (const auto* own = session.GetObjectByID(field.ObjectID)) return own->Value;
    if (session.Settings().MultiUser) {
        throw EKESException(30012, "No SequenceLastValue in session for sequence '%s'. Call GetNextVal first",
                            field.Name);
    }
    return field.IsAutoinc() ? FLastAutoIncValues[fieldNo] : 0;
}

void TKESBaseFieldManager::LoadMostUpdated(TBytes bytes) {
    if (bytes.size() < MostUpdatedSize() || platform::Load<std::int32_t>(bytes) != FFieldDefs.Count()) {
        throw EKESException(20164, "Invalid table header data");
    }
    for (std::size_t i = 0; i < FLastAutoIncValues.size(); ++i) {
        FLastAutoIncValues[i] = platform::Load<std::int64_t>(bytes, 4 + 8 * i);
    }
}

void TKESBaseFieldManager::SaveMostUpdated(TMutableBytes bytes) const {
    platform::Store<std::int32_t>(bytes, 0, FFieldDefs.Count());
    for (std::size_t i = 0; i < FLastAutoIncValues.size(); ++i) {
        platform::Store<std::int64_t>(bytes, 4 + 8 * i, FLastAutoIncValues[i]);
    }
}

std::vector<TKESBaseFieldManager::TDefault> TKESBaseFieldManager::PrepareDefaults() const {
    std::vector<TDefault> defaults;
    for (const TKESFieldDef& field : FFieldDefs) {
        if (field.IsBLOB() || field.DefaultValue.IsNull()) continue;
        defaults.push_back({field.FieldNoReference, PrepareDefaultValueExpr(field.DefaultValue)});
    }
    return defaults;
}

std::int64_t TKESBaseFieldManager::GenerateNextAutoincValue(const TKESFieldDef& field) {
    std::int64_t& last = FLastAutoIncValues[field.FieldNoReference];
    std::int64_t next = 0;
    if (!__builtin_add_overflow(last, field.AutoincIncrement == 0 ? 1 : field.AutoincIncrement, &next)) {
        last = next;
        if (IsWithinSequence(field, last)) return last;
    }
    if (!field.AutoincCycled || !FitsInteger(field.BaseFieldType, field.AutoincMinValue)) {
        throw EKESException(20160, "Autoinc max value exceeded for field '%s'", field.Name);
    }
    return last = field.AutoincMinValue;
}

}  // namespace kes
