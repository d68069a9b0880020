#include "platform/net/ftp_listing.hpp"

#include <algorithm>
#include <optional>

#include "platform/base/text.hpp"

namespace platform {
namespace {

/// Takes the next word, and the blanks before it, off the front of `line`.
std::string_view TakeWord(std::string_view& line) {
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    const std::string_view word = line.substr(0, line.find(' '));
    line.remove_prefix(word.size());
    return word;
}

bool IsNumber(std::string_view word) {
    return !word.empty() && std::ranges::all_of(word, IsAsciiDigit);
}

bool IsMonth(std::string_view word) {
    constexpr std::string_view Months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
    return word.size() == 3 && Months.find(word) != std::string_view::npos;
}

/// 03-27-24  09:15PM       <DIR>          name
std::optional<TFtpEntry> ParseDosLine(std::string_view line) {
    TakeWord(line);
    TakeWord(line);
    const bool isDirectory = TakeWord(line) == "<DIR>";
    return TFtpEntry{.Name = std::string(Trim(line)), .IsDirectory = isDirectory};
}

/// drwxr-xr-x   2 owner  group   4096 Mar 27 21:15 name
///
/// Servers differ in the columns before the size, so the name is found behind the date.
std::optional<TFtpEntry> ParseUnixLine(std::string_view line) {
    const char kind = line.front();
    std::string_view size, month, day;
    while (!IsNumber(size) || !IsMonth(month) || !IsNumber(day)) {
        size = month;
        month = day;
        day = TakeWord(line);
        if (day.empty()) return std::nullopt;
    }
    TakeWord(line);
    if (line.empty()) return std::nullopt;
    line.remove_prefix(1);
    if (kind == 'l') line = line.substr(0, line.find(" -> "));
    return TFtpEntry{std::string(line), kind == 'd', kind == 'l'};
}

}  // namespace

std::vector<TFtpEntry> ParseFtpListing(std::string_view listing) {
    std::vector<TFtpEntry> entries;
    for (const std::string& line : Split(ReplaceAll(listing, "\r", ""), '\n')) {
        if (line.empty()) continue;
        const auto entry = IsAsciiDigit(line.front()) ? ParseDosLine(line) : ParseUnixLine(line);
        if (entry && !entry->Name.empty() && entry->Name != "." && entry->Name != "..") entries.push_back(*entry);
    }
    return entries;
}

}  // namespace platform
