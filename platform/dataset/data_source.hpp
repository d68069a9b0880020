#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dataset/component.hpp"

namespace platform {

class TDataLink;
class TDataSet;
class TField;

/// What a dataset tells its data links.
enum TDataEvent : std::uint8_t {
    deFieldChange,      ///< one field of the active record has a new value
    deDataSetChange,    ///< another record is active, or the records have been read again
    deUpdateState,      ///< the dataset has been opened or closed, or an edit has begun or ended
    deReopen,           ///< the dataset was closed and opened while its controls were disabled
    deUpdateRecord,     ///< the record is about to be posted
    deCheckBrowseMode,  ///< the active record is about to be left
    dePropertyChange,   ///< the dataset names another table, text or database
};

/// Stands between a dataset and the controls that show it, so that they can all be turned to another dataset at once.
/// A dataset, a source and a link may be destroyed in any order.
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDataSource() override;

    TDataSet* DataSet() const { return LDataSet; }
    /// Raises EDatabaseError when that would make a dataset its own master.
    void SetDataSet(TDataSet* dataSet);

    /// Whether a control may begin an edit when the user types into it.
    bool AutoEdit = true;

private:
    friend class TDataLink;
    friend class TDataSet;

    /// Whether this source leads to a master of `dataSet`, however far up.
    bool IsMasterOf(const TDataSet& dataSet) const;
    void DataEvent(TDataEvent event, TField* field);

    TDataSet* LDataSet = nullptr;
    std::vector<TDataLink*> LLinks;
};

/// The end of a data source that a control or a detail dataset holds. Derive from it to hear of what happens.
/// The dataset's fields are made anew at every open: look them up again in ActiveChanged.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return LSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return LSource ? LSource->DataSet() : nullptr; }
    /// Whether there is a dataset and it is open.
    bool Active() const;
    /// Whether it is editing or inserting.
    bool Editing() const;
    /// Begins an edit if the source allows that and the dataset can be changed; returns Editing.
    bool Edit();

    /// The number of records that the link wants to see at once. The dataset keeps as many as its greediest link
    /// wants, and all its links see them all.
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int count);
    /// The number of records to be seen, and which of them, from 0, is the active record.
    int RecordCount() const;
    int ActiveRecord() const;
    /// Runs `read` with the dataset's fields showing record `row` of those. It must not move or change the dataset.
    void ReadRecord(int row, const std::function<void()>& read) const;

protected:
    /// The dataset has been opened, closed or exchanged for another.
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    /// Another record is active, or the records have been read again.
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    /// `field` of the active record has a new value; with null, any field may have.
    virtual void RecordChanged(TField* /*field*/) {}
    /// The record is about to be posted: write what the user has typed into its field now.
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual void PropertyChanged() {}

private:
    friend class TDataSource;

    void DataEvent(TDataEvent event, TField* field);
    void ReportState(bool fieldsAreNew);

    TDataSource* LSource = nullptr;
    int FBufferCount = 1;
    bool FReportedActive = false;
    bool FReportedEditing = false;
};

/// Ties a detail dataset to some fields of its master's active record. Nothing is reported while the detail is closed.
class TMasterDataLink final : public TDataLink {
public:
    explicit TMasterDataLink(TDataSet& detail) : LDetail(detail) {}

    const std::string& FieldNames() const { return FFieldNames; }
    void SetFieldNames(std::string names);
    /// The master's fields of those names; none while it is closed.
    std::vector<TField*> Fields() const;

    /// The master fields may have other values.
    std::function<void()> OnMasterChange;
    /// There are no master fields any more.
    std::function<void()> OnMasterDisable;

private:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;
    void CheckBrowseMode() override;

    TDataSet& LDetail;
    std::string FFieldNames;
};

}  // namespace platform
