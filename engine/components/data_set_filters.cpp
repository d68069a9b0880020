#include <utility>

#include "engine/components/cursor_scopes.hpp"
#include "engine/components/data_set.hpp"
#include "engine/components/user_interface.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"

// The filters of a dataset, and its searches.

namespace kes {

using platform::TVariant;

void TKESDataSet::ActivateFilters(const std::string& text, TFilterOptions options) {
    if (text.empty()) return LHandle->DeactivateFilters();
    LHandle->ActivateFilters(
        text, {.CaseInsensitive = options.Has(foCaseInsensitive), .PartialKey = !options.Has(foNoPartialCompare)});
}

void TKESDataSet::UpdateFilterRecord() {
    if (!IsRecordFilterActive()) return LHandle->SetFilterRecord({});
    LHandle->SetFilterRecord([this](platform::TMutableBytes record) { return InternalFilterRecord(record); });
}

bool TKESDataSet::InternalFilterRecord(platform::TMutableBytes record) {
    bool accept = true;
    try {
        const TTemporaryState state(*this, platform::dsFilter, record);
        FOnFilterRecord(*this, accept);
    } catch (const std::exception& error) {
        UserInterface().ReportException(error);
    }
    return accept;
}

void TKESDataSet::SetFiltered(bool filtered) {
    Guarded([&] {
        if (Active()) CheckBrowseMode();
        if (Active() && filtered != FFiltered) ActivateFilters(filtered ? FFilter : std::string(), FFilterOptions);
        FFiltered = filtered;
        if (!Active()) return;
        UpdateFilterRecord();
        First();
    });
}

void TKESDataSet::SetFilterData(std::string text, TFilterOptions options) {
    Guarded([&] {
        if (Active()) CheckBrowseMode();
        const bool inForce = Active() && FFiltered;
        if (inForce) ActivateFilters(text, options);
        FFilter = std::move(text);
        FFilterOptions = options;
        if (inForce) First();
    });
}

void TKESDataSet::SetOnFilterRecord(TFilterRecordEvent handler) {
    if (Active()) CheckBrowseMode();
    FOnFilterRecord = std::move(handler);
    if (!Active() || !FFiltered) return;
    UpdateFilterRecord();
    First();
}

void TKESDataSet::SetSQLFilter(TKESBaseExpression* filter) {
    CheckedHandle(10300).SetSQLFilter(filter);
}

bool TKESDataSet::IsDistinctApplied() const {
    return CheckedHandle(10326).Restrictions().IsDistinctApplied();
}

void TKESDataSet::InternalRefresh() {
    // The handler may answer differently by now.
    if (IsRecordFilterActive()) LHandle->DisableRecordBitmap();
}

bool TKESDataSet::FindRecord(bool restart, platform::TGetMode direction) {
    return Guarded([&] {
        CheckBrowseMode();
        FireAndGoOn(BeforeScroll);
        {
            if (!FFiltered) ActivateFilters(FFilter, FFilterOptions);
            const platform::TScopeExit unfilter([this] {
                if (!FFiltered) LHandle->DeactivateFilters();
            });
            Window().UpdateCursorPos();
            if (restart && direction == platform::gmNext) InternalFirst();
            if (restart && direction == platform::gmPrior) InternalLast();
            if (!Window().Fetch(direction)) return false;
        }
        ResyncAroundSpare({platform::rmCenter});
        Fire(AfterScroll);
        return true;
    });
}

std::optional<platform::TRecordBuffer> TKESDataSet::LocateRecord(std::string_view keyFields, const TVariant& keyValues,
                                                                 platform::TLocateOptions options) {
    if (!Active()) throw EKESException(10271, "Cannot perform LOCATE on a closed dataset");
    CheckBrowseMode();
    Window().CursorPosChanged();
    platform::TRecordBuffer record{.Bytes = Window().Spare().Bytes};
    const TKESCurrentRecordScope current(*LHandle, record.Bytes);
    const TKESMatchOptions match{.CaseInsensitive = options.Has(platform::loCaseInsensitive),
                                 .PartialKey = options.Has(platform::loPartialKey)};
    if (!LHandle->Locate(keyFields, keyValues, match)) return std::nullopt;
    record.Bookmark = BookmarkOf(LHandle->CurrentRecordID);
    CalculateFields(record.Bytes);
    return record;
}

bool TKESDataSet::Locate(std::string_view keyFields, const TVariant& keyValues, platform::TLocateOptions options) {
    return Guarded([&] {
        Fire(BeforeScroll);
        auto record = LocateRecord(keyFields, keyValues, options);
        if (!record) return false;
        Window().Spare() = std::move(*record);
        ResyncAroundSpare({platform::rmCenter});
        Fire(AfterScroll);
        return true;
    });
}

TVariant TKESDataSet::Lookup(std::string_view keyFields, const TVariant& keyValues, std::string_view resultFields) {
    return Guarded([&] {
        auto record = LocateRecord(keyFields, keyValues, {});
        if (!record) return TVariant::Null();
        const TTemporaryState state(*this, platform::dsInspect, record->Bytes);
        return FieldValues(resultFields);
    });
}

}  // namespace kes
