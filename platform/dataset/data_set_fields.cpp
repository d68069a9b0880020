#include <algorithm>
#include <utility>

#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/dataset/data_set.hpp"
#include "platform/dataset/field_names.hpp"

// The fields of a dataset: finding them, binding them to columns, and the way of a value to and from a record.

namespace platform {

TField* TDataSet::FindField(std::string_view name) const {
    const auto field = std::find_if(LFields.begin(), LFields.end(),
                                    [&](const TField* each) { return SameText(each->FieldName(), name); });
    return field == LFields.end() ? nullptr : *field;
}

TField& TDataSet::FieldByName(std::string_view name) const {
    TField* field = FindField(name);
    if (!field) throw EDatabaseError(Format("Field '%s' not found", name), *this);
    return *field;
}

TField* TDataSet::FieldByNumber(int fieldNo) const {
    if (FDefaultFields) return fieldNo >= 1 && fieldNo <= FieldCount() ? &Field(fieldNo - 1) : nullptr;
    const auto field =
        std::find_if(LFields.begin(), LFields.end(), [&](const TField* each) { return each->FieldNo() == fieldNo; });
    return field == LFields.end() ? nullptr : *field;
}

std::vector<TField*> TDataSet::GetFieldList(std::string_view names) const {
    std::vector<TField*> fields;
    for (const std::string& name : SplitFieldNameList(names)) fields.push_back(&FieldByName(name));
    return fields;
}

TVariant TDataSet::FieldValues(std::string_view names) const {
    return Guarded([&] {
        TVariant::TArray values;
        for (const TField* field : GetFieldList(names)) values.push_back(field->Value());
        return values.size() == 1 ? values.front() : TVariant::ArrayOf(std::move(values));
    });
}

TField& TDataSet::AddField(TFieldDef definition, TFieldKind kind) {
    CheckInactive();
    if (FindField(definition.Name)) throw EDatabaseError(Format("Duplicate field name '%s'", definition.Name), *this);
    if (kind != fkData && IsBlobType(definition.DataType)) {
        throw EDatabaseError(Format("BLOB field '%s' cannot be calculated", definition.Name), *this);
    }
    FFields.push_back(std::make_unique<TField>(*this, std::move(definition), kind));
    return *LFields.emplace_back(FFields.back().get());
}

TField& TDataSet::AddLookupField(TFieldDef definition, TLookup lookup) {
    TField& field = AddField(std::move(definition), fkLookup);
    field.FLookup = std::move(lookup);
    return field;
}

void TDataSet::BindFields() {
    std::size_t bufferSize = FRecordSize;
    FDefaultFields = FFields.empty();
    if (FDefaultFields) {
        for (const TFieldDef& column : FFieldDefs) {
            FFields.push_back(std::make_unique<TField>(*this, column, fkData));
            LFields.push_back(FFields.back().get());
            LFields.back()->FFieldNo = FieldCount();
        }
    } else {
        for (TField* field : LFields) {
            if (field->FieldKind() == fkData) {
                field->BindToColumn(FFieldDefs);
            } else {
                field->FFieldNo = -1;
                field->FOffset = bufferSize;
                bufferSize += 1 + field->FBuffer.size();
            }
        }
    }
    FHasCalculatedFields = bufferSize > FRecordSize;
    FWindow.Allocate(WantedWindowCapacity(), bufferSize);
    FieldsBound();
}

void TDataSet::DropDefaultFields() {
    if (!std::exchange(FDefaultFields, false)) return;
    LFields.clear();
    FFields.clear();
}

TMutableBytes TDataSet::GetActiveRecordBuffer() {
    if (FState > dsInsert) return LStateRecord;
    if (!Active() || IsEmpty()) return {};
    return FWindow.Active().Bytes;
}

std::optional<TBytes> TDataSet::ReadField(const TField& field, TMutableBytes data) {
    const TBytes record = GetActiveRecordBuffer();
    if (record.empty()) return std::nullopt;
    if (field.FieldKind() == fkData) return GetFieldData(field, record, data);

    // A key, and a record that a filter is asked about, have no calculated fields.
    if (FState == dsSetKey || FState == dsFilter || record[field.FOffset] == std::byte{0}) return std::nullopt;
    return record.subspan(field.FOffset + 1, data.size());
}

void TDataSet::WriteField(TField& field, std::optional<TBytes> data) {
    CheckWritable(field);
    const TMutableBytes record = GetActiveRecordBuffer();
    if (field.FieldKind() == fkData) {
        field.Validate(data);
        SetFieldData(field, record, data);
    } else if (FState != dsFilter) {
        record[field.FOffset] = std::byte{data.has_value()};
        if (data) std::copy(data->begin(), data->end(), &record[field.FOffset + 1]);
    }
    if (FState != dsCalcFields && FState != dsFilter) FieldChanged(field);
}

void TDataSet::FieldChanged(TField& field) {
    if (field.FieldKind() == fkData) {
        FModified = true;
        field.FModified = true;
        if (AutoCalcFields && IsEditing()) CalculateFields(GetActiveRecordBuffer());
    }
    DataEvent(deFieldChange, &field);
}

void TDataSet::RunCalculation(TMutableBytes record) {
    std::ranges::fill(record.subspan(FRecordSize), std::byte{0});
    const TTemporaryState state(*this, dsCalcFields, record);
    for (TField* field : LFields) {
        const TLookup& lookup = field->FLookup;
        TDataSet* other = lookup.Source ? lookup.Source->DataSet() : nullptr;
        if (!other || !other->Active()) continue;
        field->SetValue(other->Lookup(lookup.LookupKeyFields, FieldValues(lookup.KeyFields), lookup.ResultField));
    }
    Fire(OnCalcFields);
}

std::unique_ptr<TBlobStream> TDataSet::CreateBlobStream(const TField& field, TBlobStreamMode mode) {
    return Guarded([&] {
        CheckActive();
        TField& own = &field.DataSet() == this ? Field(field.Index()) : FieldByName(field.FieldName());
        own.CheckIsBlob();
        return InternalCreateBlobStream(own, mode);
    });
}

}  // namespace platform
