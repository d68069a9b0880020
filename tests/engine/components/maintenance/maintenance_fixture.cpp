#include "tests/engine/components/maintenance/maintenance_fixture.hpp"

#include <algorithm>
#include <limits>

#include "platform/base/format.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

using platform::Format;

class TWatchedProgress final : public TKESProgress {
public:
    explicit TWatchedProgress(TWatchingUser& user) : LUser(user) {}
    ~TWatchedProgress() override { LUser.Seen += "closed "; }

    bool Update(int percentDone) override {
        LUser.Seen += Format("%d ", percentDone);
        return !LUser.Aborts;
    }

private:
    TWatchingUser& LUser;
};

std::string Exactly(const TKESVariant& value) {
    return value.IsNull() ? "NULL" : test::ToHex(value.Content());
}

TKESVariant Text(std::string_view text) {
    TKESVariant value;
    value.SetAsString(text);
    return value;
}

template <class T>
TKESVariant Integer(bool lowest) {
    TKESVariant value;
    value.SetAsInt64(lowest ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max());
    return value;
}

/// A value that is easily spoilt on its way; `other` chooses a second one.
TKESVariant AwkwardValue(TKESBaseFieldType type, bool other) {
    TKESVariant value;
    const long double third = (other ? -1e20L : 1) / 3;
    const auto day = platform::EncodeDate({other ? 1812 : 2024, 2, 29});
    const auto time = platform::EncodeTime({23, 59, other ? 1 : 58, 0});
    switch (type) {
        case bftSignedInt8: return Integer<std::int8_t>(other);
        case bftSignedInt16: return Integer<std::int16_t>(other);
        case bftSignedInt32: return Integer<std::int32_t>(other);
        case bftSignedInt64: return Integer<std::int64_t>(other);
        case bftUnsignedInt8: return Integer<std::uint8_t>(other);
        case bftUnsignedInt16: return Integer<std::uint16_t>(other);
        case bftUnsignedInt32: return Integer<std::uint32_t>(other);
        case bftSingle:
        case bftDouble:
        case bftExtended: value.SetAsExtended(third); break;
        case bftCurrency: value.SetAsCurrency(other ? -0.0001 : 1234.56); break;
        case bftLogical: value.SetAsBoolean(other); break;
        case bftDate: value.SetAsTDate(day); break;
        case bftTime: value.SetAsTTime(time); break;
        case bftDateTime: value.SetAsTDateTime(platform::CombineDateAndTime(day, time)); break;
        case bftBytes:
        case bftVarBytes: value.SetData(test::FromHex(other ? "00ff0027" : "01000200"), type); break;
        // The first looks like a picture behind its header.
        case bftBlob:
            value.SetData(other ? test::SeededBytes(9000) : test::FromHex("0100 0001 02000000 00aa"), type);
            break;
        default: return Text(other ? "it's; --\r\n\"ž\" " : "Příliš");
    }
    return value;
}

std::string SortedList(std::vector<std::string> names) {
    std::ranges::sort(names);
    return platform::Join(names, " ");
}

}  // namespace

std::unique_ptr<TKESProgress> TWatchingUser::BeginProgress(const std::string& text, bool /*showAtOnce*/) {
    Seen += text + " ";
    return std::make_unique<TWatchedProgress>(*this);
}

std::string Snapshot(const std::string& databaseName, const std::string& tableName) {
    TKESTable table(databaseName, tableName);
    table.Open();
    std::vector<std::string> lines;
    for (const TKESAdvFieldDef& c : table.AdvFieldDefs()) {
        lines.push_back(Format("%s %d(%d) required %d blob %d/%d/%d default %s range %s..%s", c.Name, c.DataType,
                               c.Size, c.Required, c.BLOBCompressionAlgorithm, c.BLOBCompressionMode, c.BLOBBlockSize,
                               Exactly(c.DefaultValue), Exactly(c.MinValue), Exactly(c.MaxValue)));
    }
    for (const TKESAdvIndexDef& i : table.AdvIndexDefs()) {
        lines.push_back(Format("%s on %s desc %s nocase %s sizes %s", i.Name, i.Fields, i.DescFields, i.CaseInsFields,
                               i.MaxIndexedSizes));
    }
    for (const TKESConstraintDef& c : table.Handle()->ConstraintDefs()) {
        lines.push_back(Format("constraint %d %s", c.ConstraintType, c.IsKey() ? c.IndexName : c.ColumnName));
    }
    TKESVariant value;
    for (; !table.Eof(); table.Next()) {
        for (int fieldNo = 0; fieldNo < table.FieldCount(); ++fieldNo) {
            table.GetFieldValue(value, fieldNo);
            lines.push_back(Format("%s = %s", table.Field(fieldNo).FieldName(), Exactly(value)));
        }
    }
    return platform::Join(lines, "\n");
}

void TMaintenanceFixture::CreateEverything() {
    TKESAdvFieldDefs& columns = Everything.AdvFieldDefs();
    for (int number = aftChar; number <= aftGuid; ++number) {
        const auto type = static_cast<TKESAdvancedFieldType>(number);
        TKESAdvFieldDef& column = columns.Add({Format("c%d", number), type, IsBytesAdvancedFieldType(type) ? 4 : 20});
        if (type >= aftGraphic && type <= aftFormattedMemo) {
            column.BLOBCompressionAlgorithm = static_cast<TKESCompressionAlgorithm>(type - aftBlob);
            column.BLOBCompressionMode = 1;
            column.BLOBBlockSize = 4000;
        }
    }
    columns.Add(
        {.Name = "Název", .DataType = aftString, .Size = 9, .Required = true, .DefaultValue = Text("\"it's\"")});
    columns.Add({.Name = "a b.'c'", .DataType = aftDouble, .MinValue = Text("-2"), .MaxValue = Text("7")});
    columns.Add({.Name = "Date", .DataType = aftDate, .DefaultValue = Text("CURRENT_DATE")});
    Everything.AdvIndexDefs() = {{"pk", Format("c%d", aftAutoInc), {platform::ixPrimary}},
                                 {"ix_contemporary", Format("c%d;Název", aftInteger), {platform::ixUnique}},
                                 {"by name", "Název;Date", {}, "Date", "Název"}};
    Everything.CreateTable();

    Everything.Open();
    for (const bool other : {false, true}) {
        Everything.Append();
        for (int fieldNo = 0; fieldNo < aftGuid; ++fieldNo) {
            const TKESAdvancedFieldType type = columns[fieldNo].DataType;
            if (IsAutoincAdvancedFieldType(type)) continue;
            Everything.SetFieldValue(AwkwardValue(AdvancedFieldTypeToBaseFieldType(type), other), fieldNo);
        }
        Everything.Post();
    }
    // A NULL must not turn into the default on its way.
    Everything.Append();
    Everything.FieldByName("Date").Clear();
    Everything.Post();
    Everything.Close();
}

void TMaintenanceFixture::CreateNumbers(const std::string& tableName, int count) {
    TKESTable table("db", tableName);
    table.AdvFieldDefs() = {{"N", aftInteger}};
    table.CreateTable();
    table.Open();
    for (int n = 1; n <= count; ++n) table.AppendRecord({n});
}

std::string TMaintenanceFixture::TableNames() {
    return SortedList(Db.GetTablesList());
}

std::string TMaintenanceFixture::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
        names.push_back(entry.path().filename());
    return SortedList(names);
}

}  // namespace kes
