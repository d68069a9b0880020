#include "platform/system/process.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/failure_text.hpp"
#include "tests/support/files.hpp"
#include "tests/support/new_user.hpp"

namespace platform {
namespace {

TEST(Process, OpensADocumentWithTheDesktopsOpener) {
    const TTemporaryFolder folder;
    const test::TScopedVariable path("PATH", folder.Path());
    test::PutFile(folder / "a b; c.html", "");
    // Reading a pipe waits for the writer.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    test::PutFile(folder / "xdg-open", "#!/bin/sh\nprintf %s \"$1\" > \"$PATH/pipe\"\n");
    permissions(folder / "xdg-open", std::filesystem::perms::owner_all);

    OpenDocument(folder / "a b; c.html");
    EXPECT_EQ(test::FileContent(folder / "pipe"), folder / "a b; c.html");
    EXPECT_RAISES_WITH("No such file", OpenDocument(folder / "missing.html"));
}

TEST(Process, ReportsAProgramThatCannotStart) {
    const TTemporaryFolder folder;
    test::PutFile(folder / "text", "");
    EXPECT_RAISES_WITH("No such file", StartDetached(folder / "missing"));
    EXPECT_RAISES_WITH("Permission denied", StartDetached(folder / "text"));
}

}  // namespace
}  // namespace platform
