#include "platform/ui/document_viewer.hpp"

#include <QTest>

#include "tests/support/desktop/window_test.hpp"
#include "tests/support/files.hpp"

namespace platform {
namespace {

using DocumentViewer = test::TWindowTest;

/// The desktop's opener is a script that leaves a mark and ends with `exitCode`, as xdg-open does.
TEST_F(DocumentViewer, ReportsADesktopWithoutAViewerAndNothingElse) {
    const std::filesystem::path folder = User.Home() / "bin";
    const std::filesystem::path page = User.Home() / "nápověda.html";
    test::PutFile(page, "<p>Nápověda</p>");
    const test::TScopedVariable path("PATH", folder.string() + ":/usr/bin:/bin");
    const struct {
        int exitCode;
        bool failed;
    } cases[] = {{0, false}, {3, true}, {2, true}};
    for (const auto& c : cases) {
        const std::filesystem::path mark = User.Home() / "opened";
        test::PutFile(folder / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" >'" + mark.string() + "'\nexit " +
                                               std::to_string(c.exitCode) + "\n");
        std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
        std::filesystem::remove(mark);
        QObject owner;
        bool failed = false;
        ShowDocument(owner, page, [&failed] { failed = true; });
        ASSERT_TRUE(test::WaitFor([&] { return owner.children().isEmpty(); })) << c.exitCode;
        EXPECT_EQ(failed, c.failed) << c.exitCode;
        EXPECT_EQ(test::FileContent(mark), page.string());
    }

    std::filesystem::remove(folder / "xdg-open");
    QObject owner;
    bool failed = false;
    ShowDocument(owner, page, [&failed] { failed = true; });
    EXPECT_TRUE(test::WaitFor([&] { return failed; }));
}

}  // namespace
}  // namespace platform
