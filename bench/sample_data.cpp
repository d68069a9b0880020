#include "bench/sample_data.hpp"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

namespace kes::bench {
namespace {

constexpr std::size_t NameLength = 12;

/// Never with a "ch", the one thing that the Czech order of small letters has otherwise than the peer's.
std::string RandomName(std::mt19937& random) {
    std::string name;
    while (name.size() < NameLength) {
        const auto letter = static_cast<char>('a' + random() % 26);
        if (letter != 'h' || !name.ends_with('c')) name += letter;
    }
    return name;
}

std::vector<TRow> MakeRows(int firstID, int count, std::mt19937& random) {
    std::vector<TRow> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({firstID + i, static_cast<int>(random() % TSampleData::GroupCount), RandomName(random)});
    }
    std::ranges::shuffle(rows, random);
    return rows;
}

}  // namespace

TSampleData::TSampleData(int rowCount) : BlobCount(std::clamp(rowCount / 500, 1, 200)), Noise(BlobSize + BlobCount) {
    std::mt19937 random;
    Rows = MakeRows(1, rowCount, random);
    ExtraRows = MakeRows(rowCount + 1, std::clamp(rowCount / 20, 1, 5000), random);
    for (const TRow& row : Rows) IDsToFind.push_back(row.ID);
    std::ranges::shuffle(IDsToFind, random);
    std::ranges::generate(Noise, [&] { return static_cast<std::byte>(random()); });
}

void TSampleData::CheckBlob(int id, platform::TBytes content) const {
    if (content.size() != BlobSize || std::memcmp(content.data(), Blob(id).data(), BlobSize) != 0) {
        throw std::runtime_error("BLOB " + std::to_string(id) + " came back changed");
    }
}

}  // namespace kes::bench
