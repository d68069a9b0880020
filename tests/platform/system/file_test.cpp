#include "platform/system/file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/patience.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using enum TFileAccess;
using enum TFileShare;

/// While it lives, a write beyond `size` bytes of a file fails with EFBIG, as far as it goes beyond, so that a write
/// that runs away ends.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t size) : FIgnoring(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &FPrevious);
        const rlimit limit{.rlim_cur = size, .rlim_max = FPrevious.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FPrevious);
        std::signal(SIGXFSZ, FIgnoring);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FPrevious{};
    void (*FIgnoring)(int);
};

class File : public testing::Test {
protected:
    File() { WriteFile(Path, test::FromHex("010203")); }

    std::unique_ptr<TFile> Open(TFileAccess access = ReadWrite, TFileShare share = DenyNone) {
        return FileSystem().Open(Path, access, share);
    }

    /// The errno that `action` raises, or 0.
    static int ErrorOf(const std::function<void()>& action) {
        try {
            action();
            return 0;
        } catch (const EOSError& error) {
            return error.ErrorCode();
        }
    }

    // A fault in a loop of writes could otherwise fill the disk.
    const test::TTimeLimit FTimeLimit;
    const TFileSizeLimit FSizeLimit{1 << 20};
    TTemporaryFolder Folder;
    fs::path Path = Folder / "file";
};

/// Pieces of three bytes, but for an empty one first and a shorter one last: many more than one call of the system
/// takes.
template <class TBuffer, class TContent>
std::vector<TBuffer> PiecesOf(TContent& content) {
    std::vector<TBuffer> pieces = {{}};
    for (std::size_t at = 0; at < content.size(); at += 3)
        pieces.push_back(TBuffer(content).subspan(at, std::min<std::size_t>(3, content.size() - at)));
    return pieces;
}

TEST_F(File, WritesAnyNumberOfBuffersAndReadsUpToTheEnd) {
    const TByteVector content = test::SeededBytes(3001);
    const auto file = Open();
    file->WriteAt(5, PiecesOf<TBytes>(content));

    TByteVector read(4000);
    read.resize(file->ReadAt(5, read));
    EXPECT_EQ(read, content);
    EXPECT_EQ(ErrorOf([&] { Open(ReadOnly)->WriteAt(0, content); }), EBADF);

    // Into as many buffers again, and more that the end of the file, which lies inside one of them, leaves as they
    // were.
    TByteVector scattered(content.size() + 5, std::byte{0xEE});
    EXPECT_EQ(file->ReadAt(5, PiecesOf<TMutableBytes>(scattered)), content.size());
    EXPECT_TRUE(std::ranges::equal(TBytes(scattered).first(content.size()), content));
    EXPECT_TRUE(std::ranges::all_of(TBytes(scattered).last(5), [](std::byte b) { return b == std::byte{0xEE}; }));
}

TEST_F(File, WritesOnFromWhereAWriteOfManyBuffersBrokeOff) {
    const TByteVector content = test::SeededBytes(3000);
    const auto file = Open();
    {
        // The system takes the pieces of the first call whole, and those of the second only up to the limit, inside a
        // piece; the third call can write nothing.
        const TFileSizeLimit sizeLimit(5 + 1000);
        EXPECT_EQ(ErrorOf([&] { file->WriteAt(5, PiecesOf<TBytes>(content)); }), EFBIG);
    }
    TByteVector read(2000);
    read.resize(file->ReadAt(5, read));
    EXPECT_EQ(read, TByteVector(content.begin(), content.begin() + 1000));
}

TEST_F(File, ShareModesAdmitOnlyOpenersThatAgree) {
    const struct {
        TFileAccess firstAccess;
        TFileShare firstShare;
        TFileAccess access;
        TFileShare share;
        int error;
    } cases[] = {{ReadWrite, DenyNone, ReadWrite, DenyNone, 0},     {ReadOnly, DenyWrite, ReadOnly, DenyWrite, 0},
                 {ReadWrite, DenyWrite, ReadOnly, DenyNone, 0},     {ReadOnly, DenyWrite, ReadWrite, DenyNone, EBUSY},
                 {ReadWrite, DenyNone, ReadOnly, DenyWrite, EBUSY}, {ReadOnly, Exclusive, ReadOnly, DenyNone, EBUSY},
                 {ReadOnly, DenyNone, ReadWrite, Exclusive, EBUSY}};
    for (const auto& c : cases) {
        const auto first = Open(c.firstAccess, c.firstShare);
        EXPECT_EQ(ErrorOf([&] { Open(c.access, c.share); }), c.error) << "case " << &c - cases;
    }
}

TEST_F(File, LocksExcludeTheirOwnHolderAndReadOnlyOpeners) {
    for (const TFileAccess access : {ReadWrite, ReadOnly}) {
        auto holder = Open(access);
        const auto other = Open(access);
        ASSERT_TRUE(holder->TryLock({100, 4}));
        EXPECT_FALSE(holder->TryLock({103}));
        EXPECT_FALSE(other->TryLock({103}));
        EXPECT_FALSE(other->Unlock({100, 4}));
        EXPECT_TRUE(holder->FindLock({101}));
        EXPECT_EQ(other->FindLock({0, 102}), (TByteRange{100, 2}));
        EXPECT_TRUE(other->TryLock({104}));
        EXPECT_TRUE(other->Unlock({104}));
        EXPECT_FALSE(holder->FindLock({104}));

        holder.reset();
        EXPECT_TRUE(other->TryLock({103}));
    }
}

TEST_F(File, InUseIsNeitherDeletedNorRenamedNorCreatedOver) {
    const fs::path other = Folder / "other";
    auto user = Open(ReadOnly);
    EXPECT_EQ(ErrorOf([&] { FileSystem().Delete(Path); }), EBUSY);
    EXPECT_EQ(ErrorOf([&] { FileSystem().Rename(Path, other); }), EBUSY);
    EXPECT_EQ(ErrorOf([&] { FileSystem().Create(Path); }), EBUSY);
    user.reset();

    FileSystem().Create(other);
    EXPECT_EQ(ErrorOf([&] { FileSystem().Rename(other, Path); }), EEXIST);
    EXPECT_EQ(test::ToHex(ReadFile(Path)), "010203");
    EXPECT_EQ(FileSystem().Create(Path)->Size(), 0);
}

TEST_F(File, WithoutWritePermissionOpensOnlyForReading) {
    EXPECT_EQ(fs::status(Path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(Path, fs::perms::owner_read);
    EXPECT_EQ(ErrorOf([&] { Open(ReadWrite); }), EACCES);
    EXPECT_EQ(Open(ReadOnly)->Size(), 3);
}

TEST_F(File, ReplacementKeepsTheModeAndGoesBehindALink) {
    const auto mode = fs::perms::owner_all | fs::perms::group_read;
    fs::permissions(Path, mode);
    fs::create_symlink(Path, Folder / "link");
    WriteFile(Folder / "link", test::FromHex("ff"));
    EXPECT_EQ(test::ToHex(ReadFile(Path)), "ff");
    EXPECT_EQ(fs::status(Path).permissions(), mode);
    EXPECT_TRUE(IsSameFile(Path, Folder / "link"));
}

TEST_F(File, ReplacementOfTheNameReplacesALinkAndStaysOwnerOnly) {
    fs::permissions(Path, fs::perms::all);
    fs::create_symlink(Path, Folder / "link");
    WriteFile(Folder / "old", test::FromHex("01"));
    fs::permissions(Folder / "old", fs::perms::all);
    // A leftover beside the file behind the link is none of this name's.
    WriteFile(Folder / "file.0123ABCD.tmp", test::FromHex("01"));
    RemoveAbandonedReplacements(Folder / "link", TReplaced::Name);
    EXPECT_TRUE(fs::exists(Folder / "file.0123ABCD.tmp"));
    for (const char* name : {"link", "old"}) {
        TFileReplacement replacement(Folder / name, TReplaced::Name);
        FileSystem().Create(replacement.Path())->WriteAt(0, test::FromHex("ff"));
        replacement.Commit();
        EXPECT_FALSE(fs::is_symlink(Folder / name)) << name;
        EXPECT_EQ(test::ToHex(ReadFile(Folder / name)), "ff") << name;
        EXPECT_EQ(fs::status(Folder / name).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
    }
    EXPECT_EQ(test::ToHex(ReadFile(Path)), "010203");
    EXPECT_EQ(fs::status(Path).permissions(), fs::perms::all);
}

TEST_F(File, FailedReplacementLeavesTheOldFileAndNothingElse) {
    test::TFaultyFileSystem faults;
    for (const auto operation : {test::TFileOperation::Write, test::TFileOperation::Replace}) {
        faults.Fail(operation, 1);
        EXPECT_EQ(ErrorOf([&] { WriteFile(Path, test::FromHex("ff")); }), ENOSPC);
        EXPECT_EQ(test::ToHex(ReadFile(Path)), "010203");
        EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path()), {}), 1);
    }
}

TEST_F(File, RemovesOnlyTheFilesThatKilledReplacementsLeft) {
    using TNames = std::vector<std::string>;
    const TNames leftovers = {"file.0123ABCD.tmp", "file.FFFFFFFF.tmp"};
    // Our names have upper-case digits; another program may make the lower-case ones.
    const TNames others = {"file",
                           "file.tmp",
                           "file.0123abcd.tmp",
                           "file.0123Abcd.tmp",
                           "file.0123ABCD.tmp.x",
                           "file.0123ABC.tmp",
                           "file.0123ABCDE.tmp",
                           "file.0123ABCG.tmp",
                           "other.0123ABCD.tmp",
                           "xfile.0123ABCD.tmp"};
    for (const auto& names : {leftovers, others}) {
        for (const std::string& name : names) WriteFile(Folder / name, test::FromHex("01"));
    }
    fs::create_directory(Folder / "file.ABCDEF01.tmp");
    // A replacement that a live process is writing is not abandoned.
    const auto beingWritten = FileSystem().Create(Folder / "file.0000BEEF.tmp");
    {
        const TFileReplacement killed(Path);
        WriteFile(killed.Path(), test::FromHex("02"));
        fs::copy_file(killed.Path(), Folder / "killed");
        RemoveAbandonedReplacements(Path);
        EXPECT_FALSE(fs::exists(killed.Path()));
    }

    TNames left;
    for (const auto& entry : fs::directory_iterator(Folder.Path())) left.push_back(entry.path().filename());
    TNames expected = others;
    expected.insert(expected.end(), {"file.ABCDEF01.tmp", "file.0000BEEF.tmp", "killed"});
    std::ranges::sort(left);
    std::ranges::sort(expected);
    EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace platform
