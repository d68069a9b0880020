// The input is SQL texts with the byte 0 between them. Each is run as a query, and tried as the filter of a table.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/engine.hpp"
#include "platform/base/letter_case.hpp"
#include "tests/fuzz/targets/fuzz_target.hpp"
#include "tests/fuzz/targets/sandbox.hpp"
#include "tests/fuzz/targets/sql_grammar.hpp"
#include "tests/support/files.hpp"

namespace test {
namespace {

constexpr char Separator = '\0';
constexpr std::size_t MaxTextCount = 4;
constexpr double MaxRowCombinations = 2000;
constexpr std::string_view WordEnds = " (),;";

/// A product of many tables, and a column of many megabytes, are slow by right and must not be taken for a hang.
bool IsCostly(const std::string& text, std::int64_t rowsInTable) {
    std::string plain = platform::UpperCase(text);
    std::ranges::replace_if(
        plain, [](unsigned char c) { return !std::isalnum(c) && c != '.'; }, ' ');
    std::vector<std::string> words = platform::Split(plain, ' ');
    std::erase(words, "");

    const auto namesTable = [](std::string_view word) {
        const std::string_view name = word.substr(word.rfind('.') + 1);
        return name == "T" || name == "U" || name == "M" || name == "N";
    };
    // Still larger sizes are refused.
    const auto isHugeColumn = [](const std::string& type, const std::string& size) {
        const bool hasSize = type.find("CHAR") != type.npos || type.ends_with("STRING") || type.ends_with("BYTES");
        return hasSize && std::atof(size.c_str()) > 100'000 && std::atof(size.c_str()) <= 1 << 28;
    };
    return std::pow(rowsInTable, std::ranges::count_if(words, namesTable)) > MaxRowCombinations ||
           std::ranges::adjacent_find(words, isHugeColumn) != words.end();
}

void ReadAll(platform::TDataSet& dataSet) {
    for (; !dataSet.Eof(); dataSet.Next()) {
        for (const platform::TField* field : dataSet.Fields()) field->AsString();
    }
    dataSet.RecordCount();
    dataSet.Prior();
}

/// False when the text has run and has no result.
bool OpenOrExecute(kes::TKESQuery& query) {
    try {
        query.Open();
    } catch (const kes::EKESException& error) {
        if (error.NativeError() != 20001) throw;
    }
    return query.Active();
}

void BindParameters(kes::TKESQuery& query) {
    const platform::TVariant values[] = {2, "t", platform::TVariant::Null(), -1e300, platform::TDateTime{1e9}};
    std::size_t choice = query.SQL().size();
    for (platform::TParam& parameter : query.Params()) parameter.SetValue(values[choice++ % std::size(values)]);
}

class TSqlTarget final : public TFuzzTarget {
public:
    TSqlTarget() {
        const kes::TKESEngine engine;
        kes::TKESDatabase database("db", "main");
        database.PageSize = 1024;
        database.MaxConnections = 4;
        database.CreateDatabase();
        kes::TKESQuery("db", SampleTablesSQL).ExecSQL();
        database.Close();
        FFile = FileContent("main");
    }

    std::vector<std::string> Seeds() override {
        TMutator mutator(1, nullptr);
        std::vector<std::string> seeds(200);
        std::ranges::generate(seeds, [&] { return NewText(mutator); });
        return seeds;
    }

    std::string Mutate(std::string input, TMutator& mutator) override {
        std::vector<std::string> texts = platform::Split(input, Separator);
        if (texts.size() < MaxTextCount && (texts.empty() || mutator.OneIn(5))) {
            texts.insert(texts.begin() + mutator.Below(texts.size() + 1), NewText(mutator));
        } else {
            std::string& text = texts[mutator.Below(texts.size())];
            text = ChangeText(text, mutator);
        }
        return platform::Join(texts, {&Separator, 1});
    }

    int Run(std::string_view input) override {
        PutFile("./main", FFile);
        PutFile("./other", FFile);
        const kes::TKESEngine engine;
        kes::TKESDatabase database("db", "main");
        // The length of the input chooses among the ways to run it.
        database.MultiUser = input.size() % 4 == 0;
        database.Open();
        kes::TKESQuery query("db", MemoryTableSQL);
        if (input.find("MEMORY") != input.npos) query.ExecSQL();
        query.RequestLive = input.size() % 3 == 0;

        TAttempts attempt;
        std::int64_t rowsInTable = 4;
        for (const std::string& text : platform::Split(input, Separator)) {
            if (IsCostly(text, rowsInTable)) continue;
            const bool ran = attempt([&] {
                query.SetSQL(text);
                BindParameters(query);
                if (OpenOrExecute(query)) ReadAll(query);
            });
            rowsInTable += std::max<std::int64_t>(query.RowsAffected(), 0);
            query.Close();
            if (!ran) attempt([&] { Filter(text); });
        }
        return attempt.RefusedCount;
    }

private:
    static std::string NewText(TMutator& mutator) {
        return ExpandSQL(mutator.OneIn(8) ? "{condition}" : "{statement}", mutator);
    }

    /// Mostly puts something else in the place of one word.
    static std::string ChangeText(std::string text, TMutator& mutator) {
        if (text.empty() || mutator.OneIn(5)) return NewText(mutator);
        if (mutator.OneIn(4)) return mutator.ChangeBlindly(text, text.size() + 20);
        constexpr const char* patterns[] = {"{column}", "{column}", "{constant}",    "{integer}",
                                            "{value}",  "{value}",  "({condition})", "{aggregate}",
                                            "{source}", "{type}",   "{word}",        ""};
        const std::size_t start = text.find_last_of(WordEnds, mutator.Below(text.size())) + 1;
        return text.replace(start, text.find_first_of(WordEnds, start) - start,
                            ExpandSQL(mutator.OneOf(patterns), mutator));
    }

    static void Filter(const std::string& text) {
        kes::TKESTable table("db", "t");
        table.SetFilterData(text,
                            text.size() % 2 ? kes::TFilterOptions{kes::foCaseInsensitive} : kes::TFilterOptions());
        table.SetFiltered(true);
        table.Open();
        ReadAll(table);
    }

    TSandbox FSandbox;
    std::string FFile;
};

}  // namespace

std::unique_ptr<TFuzzTarget> MakeSqlTarget() {
    return std::make_unique<TSqlTarget>();
}

}  // namespace test
