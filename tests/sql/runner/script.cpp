#include "tests/sql/runner/script.hpp"

#include <utility>

#include "platform/base/text.hpp"
#include "platform/system/file_stream.hpp"

namespace test {
namespace {

class TScriptReader {
public:
    explicit TScriptReader(std::string_view text) : FLines(platform::Split(text, '\n')) {
        for (std::string& line : FLines) {
            if (line.ends_with('\r')) line.pop_back();
        }
    }

    std::vector<TScriptRecord> Read() {
        std::vector<TScriptRecord> records;
        bool isForAnotherEngine = false;
        while (FNext < FLines.size()) {
            std::vector<std::string> words = platform::Split(platform::Trim(FLines[FNext++]), ' ');
            std::erase(words, "");
            if (words.empty() || words[0].starts_with('#') || words[0] == "skipif") continue;
            if (words[0] == "onlyif") {
                isForAnotherEngine = true;
                continue;
            }
            const bool isDropped = std::exchange(isForAnotherEngine, false);
            if (words[0] == "halt" && !isDropped) break;
            if (words[0] == "halt" || words[0] == "hash-threshold") continue;
            TScriptRecord record = ReadRecord(std::move(words));
            if (!isDropped) records.push_back(std::move(record));
        }
        return records;
    }

private:
    bool InRecord() const { return FNext < FLines.size() && !FLines[FNext].empty(); }

    TScriptRecord ReadRecord(std::vector<std::string> header) {
        TScriptRecord record = {.LineNo = static_cast<int>(FNext), .Header = std::move(header)};
        while (InRecord()) {
            const std::string& line = FLines[FNext++];
            if (line == "----") break;
            if (!line.starts_with('#')) record.SQL += record.SQL.empty() ? line : "\n" + line;
        }
        while (InRecord()) record.Expected.push_back(FLines[FNext++]);
        return record;
    }

    std::vector<std::string> FLines;
    std::size_t FNext = 0;
};

}  // namespace

std::vector<TScriptRecord> ReadScript(const std::filesystem::path& fileName) {
    const platform::TByteVector text = platform::ReadFile(fileName);
    return TScriptReader(platform::CharsOf(text)).Read();
}

}  // namespace test
