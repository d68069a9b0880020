#include "tests/engine/storage/disk/database_file_fixture.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace kes {
namespace {

using test::TFileOperation;

class DatabaseFile : public TDatabaseFileTest {
protected:
    TKESDatabaseFile Open() const {
        test::PutFile(Settings.DatabaseFileName, "abc");
        return TKESDatabaseFile::OpenFile(Settings.DatabaseFileName, platform::TFileAccess::ReadWrite,
                                          platform::TFileShare::DenyNone);
    }

    /// The descriptor fails at everything, as after a lost connection, and the file opens again at that attempt.
    void LoseConnection(int attempt) {
        Files.BeforeOperation = [attempt](TFileOperation operation, const auto& path) mutable {
            attempt -= operation == TFileOperation::Open;
            if (attempt > 0) throw platform::EOSError(ESTALE, "use", path);
        };
    }

    test::TFaultyFileSystem Files;
    std::array<std::byte, 3> Buffer{};
};

TEST_F(DatabaseFile, OpensAgainAfterALostConnectionUnlessLocksWouldBeLost) {
    TKESDatabaseFile file = Open();
    LoseConnection(3);
    EXPECT_EQ(file.ReadBuffer(Buffer, 1, 10464), 2U);
    EXPECT_EQ(Clock.TickCount(), std::chrono::seconds(2));
    LoseConnection(4);
    EXPECT_KES_ERROR(10464, file.ReadBuffer(Buffer, 0, 10464));

    ASSERT_TRUE(file.LockByte({10}));
    LoseConnection(1);
    EXPECT_KES_ERROR(10475, file.WriteBuffer(Buffer, 0, 10475));
    EXPECT_KES_ERROR(30371, file.Size());
}

TEST_F(DatabaseFile, NeverReportsSuccessAfterAFailedFlush) {
    TKESDatabaseFile file = Open();
    file.FlushFileBuffers();
    Files.Fail(TFileOperation::Flush, 1, false, EIO);
    EXPECT_KES_ERROR(30379, file.FlushFileBuffers());
    EXPECT_KES_ERROR(30379, file.FlushFileBuffers());
}

}  // namespace
}  // namespace kes
