#include "platform/dataset/data_set.hpp"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "tests/platform/dataset/number_set.hpp"

namespace platform {
namespace {

/// Writes down what it hears.
class TRecordingLink final : public TDataLink {
public:
    std::string Heard() { return std::exchange(FHeard, {}); }
    std::vector<int> Rows() const {
        std::vector<int> rows;
        for (int row = 0; row < RecordCount(); ++row) {
            ReadRecord(row, [&] { rows.push_back(DataSet()->Field(0).AsInteger()); });
        }
        return rows;
    }

    /// What the user has typed and the field has not got yet.
    std::optional<int> Typed;

private:
    void ActiveChanged() override { FHeard += Active() ? "open " : "closed "; }
    void EditingChanged() override { FHeard += Editing() ? "editing " : "browsing "; }
    void RecordChanged(TField* field) override { FHeard += field ? field->FieldName() + " " : "record "; }
    void UpdateData() override {
        if (Typed) DataSet()->Field(0).SetAsInteger(*std::exchange(Typed, std::nullopt));
    }

    std::string FHeard;
};

class DataSet : public testing::Test {
protected:
    DataSet() {
        Source.SetDataSet(&Set);
        Link.SetDataSource(&Source);
    }

    void Write(int number) { Set.Field(0).SetAsInteger(number); }

    TNumberSet Set{10, 20, 30, 40, 50};
    TDataSource Source;
    TRecordingLink Link;
};

TEST_F(DataSet, WindowIsAlwaysARunAroundTheActiveRecord) {
    std::mt19937 random(7);
    const auto below = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    Set.Open();
    std::set<int> model = Set.Numbers;
    auto active = model.begin();

    for (int step = 0; step < 20'000; ++step) {
        const int number = 1 + below(40);
        const int action = below(8);
        if (action == 0) {
            Link.SetBufferCount(1 + below(6));
        } else if (action == 1 && !model.empty()) {
            const int at = static_cast<int>(std::distance(model.begin(), active));
            const int distance = below(15) - 7;
            const int moved = std::clamp(at + distance, 0, static_cast<int>(model.size()) - 1) - at;
            ASSERT_EQ(Set.MoveBy(distance), moved);
            std::advance(active, moved);
        } else if (action <= 3 && !model.empty()) {
            Set.Delete();
            active = model.erase(active);
            if (active == model.end() && !model.empty()) --active;
        } else if (!model.contains(number)) {
            const bool edits = action == 4 && !model.empty();
            edits ? Set.Edit() : action == 5 ? Set.Append() : Set.Insert();
            Write(number);
            Link.SetBufferCount(1 + below(6));
            if (action == 7) {
                Set.Cancel();
            } else {
                Set.Post();
                if (edits) model.erase(active);
                active = model.insert(number).first;
            }
        }

        ASSERT_EQ(Set.Numbers, model);
        ASSERT_EQ(Link.RecordCount(), std::min<int>(Link.BufferCount(), static_cast<int>(model.size()))) << step;
        if (model.empty()) continue;
        ASSERT_EQ(Set.Current(), *active) << step;
        const auto rows = Link.Rows();
        ASSERT_TRUE(std::equal(rows.begin(), rows.end(), std::prev(active, Link.ActiveRecord()))) << step;
    }
}

TEST_F(DataSet, KnowsItsEndsOnlyOnceItHasTriedToPassThem) {
    Set.Open();
    EXPECT_TRUE(Set.Bof() && !Set.Eof());
    Set.MoveBy(4);
    EXPECT_TRUE(!Set.Bof() && !Set.Eof());
    Set.Next();
    EXPECT_TRUE(Set.Eof());
    EXPECT_EQ(Set.Current(), 50);

    Set.Numbers.clear();
    Set.Refresh();
    EXPECT_TRUE(Set.Bof() && Set.Eof() && Set.IsEmpty());
    EXPECT_FALSE(Set.GetBookmark());
    EXPECT_THROW(Set.Delete(), EDatabaseError);
    Set.Edit();
    EXPECT_EQ(Set.State(), dsInsert);
}

TEST_F(DataSet, WithoutAGridReadsEachRecordOnceAndAPostedOneNotAtAll) {
    for (Set.Open(); !Set.Eof(); Set.Next()) {
    }
    Set.AppendRecord({60});
    EXPECT_EQ(Set.FetchCount, 6);
}

TEST_F(DataSet, ReturnsToABookmarkUnlessItsRecordIsGone) {
    Set.Open();
    Set.Next();
    const TBookmark second = Set.GetBookmark();
    Set.Last();
    Set.GotoBookmark(second);
    EXPECT_EQ(Set.Current(), 20);

    Set.Delete();
    EXPECT_THROW(Set.GotoBookmark(second), EDatabaseError);
    Set.Next();
    EXPECT_EQ(Set.Current(), 40);
}

TEST_F(DataSet, LeavingARecordPostsOnlyWhatWasChanged) {
    Set.Open();
    Set.Insert();
    Set.Next();
    Set.Edit();
    Link.Typed = 21;
    Set.Next();
    Set.Edit();
    Write(31);
    EXPECT_EQ(Set.Field(0).OldValue(), TVariant(30));
    Set.Close();
    EXPECT_EQ(Set.Numbers, (std::set{10, 21, 30, 40, 50}));
}

TEST_F(DataSet, ErrorHandlerChoosesBetweenFailingAbortingAndTryingAgain) {
    Set.Open();
    Set.Append();
    Write(50);
    EXPECT_THROW(Set.Post(), EDatabaseError);
    Set.OnPostError = [](TDataSet&, const EDatabaseError&) { return daAbort; };
    EXPECT_THROW(Set.Post(), EAbort);
    Set.OnPostError = [&](TDataSet&, const EDatabaseError&) {
        Write(Set.Current() + 1);
        return daRetry;
    };
    Set.Post();
    EXPECT_TRUE(Set.Numbers.contains(51));
}

TEST_F(DataSet, FiresItsEventsInOrder) {
    std::string fired;
    const std::pair<TDataSetNotifyEvent*, const char*> events[] = {
        {&Set.BeforeOpen, "(open"},     {&Set.AfterOpen, "open)"},      {&Set.BeforeClose, "(close"},
        {&Set.AfterClose, "close)"},    {&Set.BeforeScroll, "(scroll"}, {&Set.AfterScroll, "scroll)"},
        {&Set.BeforeInsert, "(insert"}, {&Set.AfterInsert, "insert)"},  {&Set.OnNewRecord, "new"},
        {&Set.BeforePost, "(post"},     {&Set.AfterPost, "post)"},      {&Set.BeforeEdit, "(edit"},
        {&Set.AfterEdit, "edit)"},      {&Set.BeforeCancel, "(cancel"}, {&Set.AfterCancel, "cancel)"},
        {&Set.BeforeDelete, "(delete"}, {&Set.AfterDelete, "delete)"}};
    for (const auto& [event, name] : events) {
        *event = [&fired, text = std::string(name)](TDataSet&) { fired += text + " "; };
    }

    Set.Open();
    Set.AppendRecord({5});
    Set.Edit();
    Set.Cancel();
    Set.Delete();
    Set.Close();
    EXPECT_EQ(fired,
              "(open open) scroll) (insert (scroll new insert) scroll) (post post) (edit edit) (cancel cancel) "
              "(delete (scroll delete) scroll) (close close) ");
}

TEST_F(DataSet, LinksHearOfChangesAndCatchUpAfterBeingDisabled) {
    Set.Open();
    Set.Next();
    EXPECT_TRUE(Link.Edit());
    Write(21);
    Set.Post();
    EXPECT_EQ(Link.Heard(), "open record editing record N browsing record ");

    {
        const TDisabledControls disabled(Set);
        Set.Next();
        Set.Next();
        EXPECT_EQ(Link.Heard(), "");
    }
    EXPECT_EQ(Link.Heard(), "record ");
    {
        const TDisabledControls disabled(Set);
        Set.Close();
        Set.Open();
    }
    EXPECT_EQ(Link.Heard(), "open ");

    Source.AutoEdit = false;
    EXPECT_FALSE(Link.Edit());
}

TEST_F(DataSet, LinkOutlivesItsDataSetAndItsSource) {
    {
        TDataSource source;
        Link.SetDataSource(&source);
        {
            TNumberSet set{1};
            source.SetDataSet(&set);
            set.Open();
        }
        EXPECT_EQ(source.DataSet(), nullptr);
        source.SetDataSet(&Set);
        Set.Open();
    }
    EXPECT_EQ(Link.DataSource(), nullptr);
    EXPECT_EQ(Link.Heard(), "open closed open closed ");
    Set.Next();
}

TEST_F(DataSet, CalculatedFieldsFollowEveryRecordAndEveryChange) {
    Set.AddField({"N", ftInteger});
    TField& text = Set.AddField({"Text", ftWideString, 3}, fkCalculated);
    Set.OnCalcFields = [&](TDataSet&) {
        if (Set.Current() != 20) text.SetAsString("č" + Set.Field(0).AsString());
    };
    Set.Open();
    EXPECT_EQ(text.AsString(), "č10");
    Set.Next();
    EXPECT_TRUE(text.IsNull());
    Set.Edit();
    EXPECT_FALSE(Set.Modified());
    Write(2345);
    EXPECT_EQ(text.AsString(), "č23");
}

TEST_F(DataSet, ValidationSeesTheNewValueAndCanRefuseIt) {
    Set.Open();
    Set.Field(0).OnValidate = [](TField& field) {
        EXPECT_EQ(field.OldValue(), TVariant(10));
        if (field.AsInteger() % 2 != 0) throw EDatabaseError("Odd");
    };
    Set.Edit();
    Write(12);
    EXPECT_THROW(Write(13), EDatabaseError);
    EXPECT_EQ(Set.Current(), 12);
}

TEST_F(DataSet, FieldWithoutAColumnKeepsItClosed) {
    Set.SetName("numbers");
    Set.AddField({"Other", ftInteger});
    try {
        Set.Open();
        FAIL();
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "numbers: Field 'Other' not found");
    }
    EXPECT_FALSE(Set.Active());
}

}  // namespace
}  // namespace platform
