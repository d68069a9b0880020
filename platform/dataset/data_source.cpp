#include "platform/dataset/data_source.hpp"

#include <algorithm>
#include <utility>

#include "platform/base/scope.hpp"
#include "platform/dataset/data_set.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/dataset/listeners.hpp"

namespace platform {

TDataSource::~TDataSource() {
    if (LDataSet) std::erase(LDataSet->LDataSources, this);
    while (!LLinks.empty()) Quietly([this] { LLinks.back()->SetDataSource(nullptr); });
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == LDataSet) return;
    if (dataSet && IsMasterOf(*dataSet)) throw EDatabaseError("Circular datalinks are not allowed", *this);
    if (TDataSet* old = std::exchange(LDataSet, dataSet)) {
        std::erase(old->LDataSources, this);
        old->FitWindowToLinks();
    }
    if (LDataSet) {
        LDataSet->LDataSources.push_back(this);
        LDataSet->FitWindowToLinks();
    }
    DataEvent(deReopen, nullptr);
}

bool TDataSource::IsMasterOf(const TDataSet& dataSet) const {
    const TDataSource* master = dataSet.DataSource();
    return master == this || (master && master->DataSet() && IsMasterOf(*master->DataSet()));
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
    ForEachListener(LLinks, [&](TDataLink& link) { link.DataEvent(event, field); });
}

TDataLink::~TDataLink() {
    if (LSource) std::erase(LSource->LLinks, this);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == LSource) return;
    if (LSource) std::erase(LSource->LLinks, this);
    LSource = source;
    if (LSource) LSource->LLinks.push_back(this);
    if (TDataSet* dataSet = DataSet()) dataSet->FitWindowToLinks();
    ReportState(true);
}

bool TDataLink::Active() const {
    return DataSet() && DataSet()->Active();
}

bool TDataLink::Editing() const {
    return DataSet() && DataSet()->IsEditing();
}

bool TDataLink::Edit() {
    if (Active() && LSource->AutoEdit && DataSet()->State() == dsBrowse && DataSet()->CanModify()) DataSet()->Edit();
    return Editing();
}

void TDataLink::SetBufferCount(int count) {
    FBufferCount = std::max(count, 1);
    if (TDataSet* dataSet = DataSet()) dataSet->FitWindowToLinks();
}

int TDataLink::RecordCount() const {
    return Active() ? DataSet()->FWindow.Count() : 0;
}

int TDataLink::ActiveRecord() const {
    return Active() ? DataSet()->FWindow.ActiveIndex() : 0;
}

void TDataLink::ReadRecord(int row, const std::function<void()>& read) const {
    if (row < 0 || row >= RecordCount()) throw EListError(row);
    if (row == ActiveRecord()) return read();
    TDataSet& dataSet = *DataSet();
    const TDataSet::TTemporaryState state(dataSet, dsInspect, dataSet.FWindow.Record(row).Bytes);
    read();
}

void TDataLink::ReportState(bool fieldsAreNew) {
    const bool wasActive = std::exchange(FReportedActive, Active());
    const bool wasEditing = std::exchange(FReportedEditing, Editing());
    if (wasActive != FReportedActive || (fieldsAreNew && FReportedActive)) ActiveChanged();
    if (wasEditing != FReportedEditing) EditingChanged();
}

void TDataLink::DataEvent(TDataEvent event, TField* field) {
    if (event == deUpdateState || event == deReopen) return ReportState(event == deReopen);
    if (event == dePropertyChange) return PropertyChanged();
    if (!FReportedActive || !Active()) return;
    switch (event) {
        case deFieldChange: return RecordChanged(field);
        case deUpdateRecord: return UpdateData();
        case deCheckBrowseMode: return CheckBrowseMode();
        default: return DataSetChanged();
    }
}

void TMasterDataLink::SetFieldNames(std::string names) {
    if (names == FFieldNames) return;
    FFieldNames = std::move(names);
    ActiveChanged();
}

std::vector<TField*> TMasterDataLink::Fields() const {
    return Active() ? DataSet()->GetFieldList(FFieldNames) : std::vector<TField*>();
}

void TMasterDataLink::ActiveChanged() {
    if (!LDetail.Active()) return;
    const auto& handler = Fields().empty() ? OnMasterDisable : OnMasterChange;
    if (handler) handler();
}

void TMasterDataLink::RecordChanged(TField* field) {
    if (!LDetail.Active() || DataSet()->State() == dsSetKey || !OnMasterChange) return;
    const auto fields = Fields();
    if (field ? std::find(fields.begin(), fields.end(), field) != fields.end() : !fields.empty()) OnMasterChange();
}

void TMasterDataLink::CheckBrowseMode() {
    if (LDetail.Active()) LDetail.CheckBrowseMode();
}

}  // namespace platform
