#pragma once

#include <cstdint>
#include <set>

#include "platform/dataset/data_set.hpp"

namespace platform {

/// The least that a dataset can be: distinct integers in rising order, in the column "N". A number is its own bookmark.
class TNumberSet final : public TDataSet {
public:
    TNumberSet(std::initializer_list<int> numbers = {}) : TDataSet(nullptr), Numbers(numbers) {}
    ~TNumberSet() override { CloseQuietly(); }

    int Current() const { return Field(0).AsInteger(); }

    std::int64_t RecordCount() override { return std::ssize(Numbers); }
    std::int64_t RecNo() override { return std::distance(Numbers.begin(), Numbers.find(Current())) + 1; }
    void SetRecNo(std::int64_t value) override { MoveBy(static_cast<int>(value - RecNo())); }
    bool Locate(std::string_view, const TVariant&, TLocateOptions) override { return false; }
    TVariant Lookup(std::string_view, const TVariant&, std::string_view) override { return {}; }

    std::set<int> Numbers;
    int FetchCount = 0;

private:
    std::size_t OpenCursor() override {
        FieldDefs() = {{"N", ftInteger}};
        return sizeof(std::int32_t);
    }
    void CloseCursor() override {}

    bool GetRecord(TRecordBuffer& record, TGetMode mode) override {
        ++FetchCount;
        auto found = mode == gmNext ? Numbers.upper_bound(FAt) : Numbers.lower_bound(FAt);
        if (mode == gmPrior) found = found == Numbers.begin() ? Numbers.end() : std::prev(found);
        if (found == Numbers.end() || (mode == gmCurrent && *found != FAt)) return false;
        FAt = *found;
        Store<std::int32_t>(record.Bytes, 0, FAt);
        Store<std::int32_t>(record.Bookmark, 0, FAt);
        CalculateFields(record.Bytes);
        return true;
    }
    void InternalFirst() override { FAt = INT32_MIN; }
    void InternalLast() override { FAt = INT32_MAX; }
    void InternalGotoBookmark(const TBookmarkData& bookmark) override { FAt = Load<std::int32_t>(bookmark); }

    std::optional<TBytes> GetFieldData(const TField&, TBytes record, TMutableBytes data) override {
        return record.first(data.size());
    }
    void SetFieldData(const TField&, TMutableBytes record, std::optional<TBytes> data) override {
        Store<std::int32_t>(record, 0, data ? Load<std::int32_t>(*data) : 0);
    }
    void CheckWritable(const TField&) const override {}
    std::unique_ptr<TBlobStream> InternalCreateBlobStream(TField&, TBlobStreamMode) override { return nullptr; }

    void InternalInitRecord(TMutableBytes record) override { Store<std::int32_t>(record, 0, 0); }
    void InternalDelete() override { Numbers.erase(FAt); }
    bool InternalPost() override {
        const bool keepsItsNumber = State() == dsEdit && Current() == FAt;
        if (!keepsItsNumber && Numbers.contains(Current())) throw EDatabaseError("Duplicate");
        if (State() == dsEdit) Numbers.erase(FAt);
        FAt = *Numbers.insert(Current()).first;
        Store<std::int32_t>(Window().Active().Bookmark, 0, FAt);
        return true;
    }

    int FAt = 0;
};

}  // namespace platform
