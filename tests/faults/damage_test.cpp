#include <sys/resource.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <optional>

#include "engine/components/engine_error.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/database_file_check.hpp"
#include "engine/storage/pages/page_header.hpp"
#include "platform/dataset/database_error.hpp"
#include "tests/faults/sweep.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/file_layout.hpp"
#include "tests/support/storage_checker.hpp"

namespace kes {
namespace {

using namespace test::file_layout;
constexpr int PageSize = 512;

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif

#ifdef UNDER_ADDRESS_SANITIZER
/// Freed memory waits in the sanitizer's quarantine, so the process grows without any fault of ours.
constexpr bool IsMemoryMeasurable = false;
#else
constexpr bool IsMemoryMeasurable = true;
#endif
/// Far more than the workload's file and the caches take, far less than a size read from damaged bytes may ask for.
constexpr std::int64_t MemoryAllowance = 64 << 20;

/// The most memory that the process has held at any one time.
std::int64_t PeakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::int64_t{usage.ru_maxrss} * 1024;
}

/// Runs `work`, which may fail, but only with an error of the engine's own. False when it does.
bool Attempt(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const EKESException&) {
    } catch (const platform::EDatabaseError&) {
    } catch (const std::exception& error) {
        ADD_FAILURE() << "An error without a code: " << error.what();
    }
    return false;
}

class Damage : public TSweep {
protected:
    const std::string& SoundFile() const { return Stages.back().File; }
    int PageCount() const { return (std::ssize(SoundFile()) - FirstPageOffset) / PageSize; }
    static std::size_t OffsetOf(int pageNo) { return FirstPageOffset + pageNo * PageSize; }

    bool IsEncrypted() const { return GetParam() == TTestStorage::SharedEncryptedFile; }
    /// In the sound file: a map page, or one that the map has in use.
    bool IsInUse(int pageNo) {
        if (FUsedPages.empty()) {
            PutFile(SoundFile());
            const auto session = Database.Connect();
            TKESDiskPageManager& store = session->DiskDatabaseData()->PageManager();
            for (TPageNo used = 0; used < PageCount(); ++used) {
                if (!store.IsOrdinaryPage(used)) FUsedPages.push_back(used);
            }
            for (const TPageNo used : store.UsedPages()) FUsedPages.push_back(used);
        }
        return std::ranges::find(FUsedPages, pageNo) != FUsedPages.end();
    }
    /// Of those, the pages all of whose data mean something: not the maps, most of whose bits are for pages beyond the
    /// end of the file, nor the files whose bytes are there to be locked.
    bool HasDataInUse(int pageNo) {
        constexpr std::array meaningless = {TKESPageType::PFS, TKESPageType::EAM, TKESPageType::ActiveSessionList,
                                            TKESPageType::TableLocks};
        const auto type = TKESDiskPageHeader::PageType.Get(platform::BytesOf(SoundFile()).subspan(OffsetOf(pageNo)));
        return IsInUse(pageNo) && std::ranges::find(meaningless, type) == meaningless.end();
    }

    /// Checks the file as the engine does, then opens, reads, changes and repairs it. With `rowsMustBeTrue`, any row
    /// that is served must be as it was; so it must in an encrypted file that the check passes, whose every page in use
    /// has a checksum.
    void Survive(const std::string& file, bool rowsMustBeTrue, bool mustBeRefused) {
        PutFile(file);
        bool isWhole = false;
        Attempt([&] { isWhole = CheckDatabaseFile(*Database.Connect()).empty(); });
        EXPECT_FALSE(mustBeRefused && isWhole) << "The check of the file passes";
        Endure(file, rowsMustBeTrue || (isWhole && IsEncrypted()));
        if (IsMemoryMeasurable) {
            EXPECT_LT(PeakMemory(), FPeakMemoryBefore + MemoryAllowance);
        }
    }

private:
    void Endure(const std::string& file, bool rowsMustBeTrue) {
        PutFile(file);
        Attempt([&] {
            const auto session = Database.Connect();
            for (const std::string& table : session->GetTablesList()) Read(*session, table, rowsMustBeTrue);
            for (const std::string& table : session->GetTablesList()) Change(*session, table);
        });
        // The size of an extent is the one figure that can make a file jump, by 65,535 pages at most.
        EXPECT_LT(std::filesystem::file_size(Database.Settings.DatabaseFileName), 40U << 20);

        PutFile(file);
        if (!Attempt([&] { Component()->RepairDatabase(); }) || ReadFile() == file) return;
        const auto session = Database.Connect();
        EXPECT_EQ(CheckStorage(*session), 0);
        EXPECT_EQ(test::CheckPageOwnership(*session), 0) << "the whole-file check after the repair";
        // A row whose BLOB could not be read has come across without it, so not all rows are as they were.
        for (const std::string& table : session->GetTablesList()) Read(*session, table, false);
    }

    void Read(TKESLocalSession& session, const std::string& table, bool rowsMustBeTrue) const {
        for (const char* index : {"", "pk", "title"}) {
            int count = 0;
            Attempt([&] {
                const auto cursor = OpenCursor(session, table);
                cursor->SetIndexName(index);
                std::multiset<std::string> rows;
                ForEachRow(*cursor, [&](const std::string& row) {
                    if (++count > 1000) throw std::runtime_error("The scan does not end");
                    EXPECT_TRUE(!rowsMustBeTrue || Stages.back().Content.at(table).contains(row))
                        << table << ": " << row;
                    rows.insert(row);
                });
                // A walk that ends without an error has met every row: a failed step is no end.
                if (rowsMustBeTrue) {
                    EXPECT_EQ(rows, RowsOf(table)) << table << " along '" << index << "'";
                }
                for (count = 0; cursor->GetRecordBuffer(grmPrior) == grrOK; cursor->GetRecNo()) {
                    if (++count > 1000) throw std::runtime_error("The scan back does not end");
                }
            });
        }
    }

    /// The rows of the table in the sound file, without its indexes.
    std::multiset<std::string> RowsOf(const std::string& table) const {
        std::multiset<std::string> rows = Stages.back().Content.at(table);
        std::erase_if(rows, [](const std::string& item) { return item.starts_with("index "); });
        return rows;
    }

    static void Change(TKESLocalSession& session, const std::string& table) {
        const std::function<void(TKESCursor&)> changes[] = {
            [](TKESCursor& c) { InsertRow(c, 102); }, [](TKESCursor& c) { UpdateRow(c, 3, 2); },
            [](TKESCursor& c) { DeleteRow(c, 4); },
            [](TKESCursor& c) {
                c.AddIndex(IndexOn("more", {{"title"}, {"id"}}));
            },
            [&](TKESCursor& c) { table == "notes" ? c.EmptyTable() : c.DeleteTable(); }};
        for (const auto& change : changes) Attempt([&] { change(*OpenCursor(session, table)); });
    }

    const std::int64_t FPeakMemoryBefore = PeakMemory();
    std::vector<TPageNo> FUsedPages;
};

TEST_P(Damage, FlippedBytesEndInAResultOrAnError) {
    for (int seed = 0; seed < 6000; ++seed) {
        if (!Visits(50)) continue;
        std::mt19937 random(seed);
        // Most of what steers the engine lies in the preamble, and in the first bytes of a page and of its data.
        const int pageNo = static_cast<int>(random() % (PageCount() + 3)) - 3;
        constexpr int reaches[] = {26, 64, 100, PageSize};
        const int inPage = random() % reaches[random() % 4];
        const std::size_t offset =
            pageNo >= 0 ? OffsetOf(pageNo) + inPage : random() % (pageNo == -1 ? FirstPageOffset : 44);

        std::string file = SoundFile();
        for (std::size_t i = offset; i < std::min(offset + 1 + seed % 4, file.size()); ++i) {
            file[i] ^= static_cast<char>(seed % 3 == 0 ? 1 << random() % 8 : 1 + random() % 255);
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed << ": page " << pageNo << ", byte " << inPage);
        const bool isInData = pageNo >= 0 && inPage >= TKESDiskPageHeader::Size && inPage + 4 <= PageSize;
        Survive(file, IsEncrypted() && isInData, IsEncrypted() && isInData && HasDataInUse(pageNo));
    }
}

TEST_P(Damage, ZeroedPagesAndLostTailsEndInAResultOrAnError) {
    for (int pageNo = 0; pageNo < PageCount(); ++pageNo) {
        const std::size_t start = OffsetOf(pageNo);
        const std::size_t data = start + TKESDiskPageHeader::Size;
        const bool isInUse = IsInUse(pageNo);
        const bool hasDataInUse = HasDataInUse(pageNo);
        const struct {
            const char* What;
            std::string File;
            bool RowsMustBeTrue;
            bool MustBeRefused;
        } cases[] = {
            {"zeroed", std::string(SoundFile()).replace(start, PageSize, PageSize, '\0'), true, isInUse},
            {"data zeroed",
             std::string(SoundFile()).replace(data, OffsetOf(pageNo + 1) - data, OffsetOf(pageNo + 1) - data, '\0'),
             IsEncrypted(), IsEncrypted() && hasDataInUse},
            {"cut off", SoundFile().substr(0, start + pageNo % 2 * 100), true, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "page " << pageNo << " " << c.What);
            if (Visits(8)) Survive(c.File, c.RowsMustBeTrue, c.MustBeRefused);
        }
    }
}

/// Whether the page of a file's bytes is a record page, and then of which table and how full.
struct TRecordPage {
    int PageNo;
    std::int32_t TableID;
    char Occupancy;
};

std::vector<TRecordPage> RecordPagesOf(const std::string& file, int pageCount) {
    std::vector<TRecordPage> pages;
    for (int pageNo = 0; pageNo < pageCount; ++pageNo) {
        const auto header = std::as_bytes(std::span(file).subspan(FirstPageOffset + pageNo * PageSize));
        if (TKESDiskPageHeader::PageType.Get(header) != TKESPageType::Record ||
            TKESDiskPageHeader::State.Get(header) == RemovedPageState) {
            continue;
        }
        pages.push_back(
            {pageNo, TKESDiskPageHeader::ObjectID.Get(header), file[FirstPageOffset + pageNo * PageSize + 40]});
    }
    return pages;
}

/// What a refused change says.
std::string ErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

/// A row whose BLOB takes new pages, whatever room the table has, and more than a dropped table gives back.
void InsertLargeRow(TKESCursor& cursor, int id) {
    cursor.InternalInitRecord(cursor.CurrentRecordBuffer(), true);
    cursor.SetFieldValue(Number(id), 0);
    cursor.SetFieldValue(Blob(test::SeededBytes(20000, id)), 3);
    RaiseEngineError(cursor.InternalPost(true), cursor.ErrorMessage());
}

/// What a change does to the sound file: the pages that it frees, and the rows that it leaves.
struct TOutcome {
    std::vector<int> Freed;
    TContent Content;
};

// The maps are neither enciphered nor checked. A page that they call free is taken only when the page itself says so,
// and no release lowers the header's last used page below it, behind which pages are taken unread or cut off.
TEST_P(Damage, MapThatCallsUsedPagesFreeIsRefusedAndRepaired) {
    const auto isRemoved = [](const std::string& file, int pageNo) {
        return TKESDiskPageHeader::State.Get(std::as_bytes(std::span(file).subspan(OffsetOf(pageNo)))) ==
               RemovedPageState;
    };
    const auto outcomeOf = [&](const std::function<void(TKESLocalSession&)>& change) {
        PutFile(SoundFile());
        TOutcome outcome;
        {
            const auto session = Database.Connect();
            change(*session);
            outcome.Content = ReadContent(*session);
        }
        const std::string file = ReadFile();
        for (int pageNo = 0; pageNo < PageCount(); ++pageNo) {
            if (isRemoved(file, pageNo) && !isRemoved(SoundFile(), pageNo)) outcome.Freed.push_back(pageNo);
        }
        return outcome;
    };
    // The row's BLOB gives back a page high in the file, between others in use.
    const auto deletes = [](TKESLocalSession& session) { DeleteRow(*OpenCursor(session, "games"), 8); };
    const auto drops = [](TKESLocalSession& session) { OpenCursor(session, "still")->DeleteTable(); };
    const TOutcome deleted = outcomeOf(deletes);
    const TOutcome dropped = outcomeOf(drops);
    ASSERT_FALSE(deleted.Freed.empty() || dropped.Freed.empty());

    // The map is written anew: it calls every other page in use, so that the first page to be handed out is one of
    // those called free.
    const auto callsFree = [&](const std::function<bool(int pageNo, TKESPageType type)>& isCalledFree) {
        std::string file = SoundFile();
        for (int pageNo = 2; pageNo < PageCount(); ++pageNo) {
            const auto header = std::as_bytes(std::span(file).subspan(OffsetOf(pageNo), TKESDiskPageHeader::Size));
            char& bits = file[OffsetOf(0) + 40 + pageNo / 8];
            bits = static_cast<char>(isCalledFree(pageNo, TKESDiskPageHeader::PageType.Get(header))
                                         ? bits & ~(1 << pageNo % 8)
                                         : bits | 1 << pageNo % 8);
        }
        // Every extent has room, so that the search looks everywhere.
        std::fill_n(file.begin() + OffsetOf(1) + 40, (PageCount() + 3) / 4, '\x55');
        return file;
    };
    // The pages that the release frees are the first to be handed out again, and the pages above them, or all pages
    // but them, are called free. The change itself may take pages, from those that are free.
    const auto aboveThoseFreedBy = [&](const TOutcome& outcome) {
        return callsFree([&](int pageNo, TKESPageType) {
            return isRemoved(SoundFile(), pageNo) ||
                   (pageNo > outcome.Freed.front() && !std::ranges::binary_search(outcome.Freed, pageNo));
        });
    };
    const auto allButThoseFreedBy = [&](const TOutcome& outcome) {
        return callsFree([&](int pageNo, TKESPageType) { return !std::ranges::binary_search(outcome.Freed, pageNo); });
    };
    const std::function<void(TKESLocalSession&)> nothing = [](TKESLocalSession&) {};
    const struct {
        const char* What;
        std::string File;
        /// Succeeds, and may lower the last used page below those that the map calls free.
        std::function<void(TKESLocalSession&)> Change;
        TContent Content;
    } cases[] = {
        {"the system directory", callsFree([](int pageNo, TKESPageType) { return pageNo == 2; }), nothing,
         Stages.back().Content},
        {"every page", callsFree([](int, TKESPageType) { return true; }), nothing, Stages.back().Content},
        {"the pages of records and BLOBs",
         callsFree([](int, TKESPageType type) { return type == TKESPageType::Record || type == TKESPageType::Blob; }),
         nothing, Stages.back().Content},
        {"the pages above those that a delete frees", aboveThoseFreedBy(deleted), deletes, deleted.Content},
        {"every page but those that a delete frees", allButThoseFreedBy(deleted), deletes, deleted.Content},
        {"the pages above those that a dropped table frees", aboveThoseFreedBy(dropped), drops, dropped.Content}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (!Visits(1)) return;
        PutFile(c.File);
        EXPECT_ANY_THROW(CheckDatabaseFile(*Database.Connect()));
        {
            const auto session = Database.Connect();
            c.Change(*session);
            std::string marked = ReadFile();
            ASSERT_EQ(marked.size(), c.File.size()) << "the file has kept its pages";
            marked[42] = 1;
            const auto games = OpenCursor(*session, "games");
            for (int attempt = 0; attempt < 2; ++attempt) {
                EXPECT_THAT(ErrorOf([&] { InsertLargeRow(*games, 200 + 7 * attempt); }),
                            testing::AnyOf(testing::HasSubstr("30426"), testing::HasSubstr("20302")));
                ASSERT_TRUE(ReadFile() == marked) << "only the mark has been written";
            }
            EXPECT_THAT(ErrorOf([&] { InsertLargeRow(*OpenCursor(*session, "notes"), 200); }),
                        testing::AnyOf(testing::HasSubstr("30426"), testing::HasSubstr("20302")));
            EXPECT_TRUE(ReadFile() == marked);
        }
        ASSERT_TRUE(Database.Connect()->RepairNeeded());

        const std::string log = Component()->RepairDatabase();
        EXPECT_EQ(log, "");
        const auto session = Database.Connect();
        EXPECT_FALSE(session->RepairNeeded());
        EXPECT_EQ(CheckStorage(*session), 0);
        EXPECT_EQ(test::CheckPageOwnership(*session), 0);
        EXPECT_EQ(ReadContent(*session), c.Content);
        InsertRow(*OpenCursor(*session, "games"), 200);
    }
}

// As when a damaged map has let one table write over another's record page.
TEST_P(Damage, RepairGivesNoTableTheRowsOfAnother) {
    const std::vector<TRecordPage> pages = RecordPagesOf(SoundFile(), PageCount());
    // A page that holds as many records as the one it replaces agrees with the victim's index. Enciphered pages do not
    // show how many they hold.
    const bool isEncrypted = GetParam() == TTestStorage::SharedEncryptedFile;
    std::optional<std::pair<TRecordPage, TRecordPage>> overwritten;
    for (const TRecordPage& victim : pages) {
        for (const TRecordPage& intruder : pages) {
            if (!overwritten && intruder.TableID != victim.TableID &&
                (isEncrypted || intruder.Occupancy == victim.Occupancy)) {
                overwritten.emplace(victim, intruder);
            }
        }
    }
    ASSERT_TRUE(overwritten && Visits(1));
    const auto [victim, intruder] = *overwritten;
    std::string file = SoundFile();
    file.replace(OffsetOf(victim.PageNo), PageSize, SoundFile(), OffsetOf(intruder.PageNo), PageSize);
    // A writer died in the commit that took the page.
    file[42] = 1;
    PutFile(file);

    const std::string log = Component()->RepairDatabase();
    SCOPED_TRACE(log);
    const auto session = Database.Connect();
    EXPECT_EQ(CheckStorage(*session), 0);
    EXPECT_EQ(test::CheckPageOwnership(*session), 0);
    const TContent found = ReadContent(*session);
    std::vector<std::string> shortened;
    for (const auto& [table, rows] : Stages.back().Content) {
        const std::multiset<std::string>& repaired = found.at(table);
        EXPECT_TRUE(std::ranges::includes(rows, repaired)) << table << " has rows that are not its own";
        if (repaired.size() < rows.size()) shortened.push_back(table);
    }
    ASSERT_EQ(shortened.size(), 1U) << "the victim's rows are gone, and only those";
    EXPECT_THAT(log, testing::HasSubstr("'" + shortened.front() + "'"));
}

INSTANTIATE_TEST_SUITE_P(, Damage, BothKindsOfFile, NameOfStorage);

}  // namespace
}  // namespace kes
