#include "tests/support/desktop/sample_files.hpp"

#include <QBuffer>
#include <QImage>

#include "platform/system/temporary_folder.hpp"
#include "tests/support/desktop/child_process.hpp"
#include "tests/support/files.hpp"

namespace test {

void MakeZipArchive(const std::filesystem::path& archive, const std::vector<TArchivedFile>& files) {
    const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for i, name in enumerate(sys.argv[2:]):
        archive.writestr(zipfile.ZipInfo(name), open(str(i), "rb").read(), zipfile.ZIP_DEFLATED)
)";
    const platform::TTemporaryFolder folder;
    std::vector<std::string> command = {Python, "-X", "utf8", "-c", script, archive};
    for (std::size_t i = 0; i < files.size(); ++i) {
        PutFile(folder / std::to_string(i), files[i].Content);
        command.push_back(files[i].Name);
    }
    RunCommand(command, folder.Path());
}

void MakeSevenZipArchive(const std::filesystem::path& archive, const std::vector<TArchivedFile>& files,
                         const std::string& password) {
    // The command takes odd names only by renaming.
    const platform::TTemporaryFolder folder;
    // A bare -p would make the command ask for one.
    const std::vector<std::string> passwordOption =
        password.empty() ? std::vector<std::string>() : std::vector<std::string>{"-p" + password};
    std::vector<std::string> rename = {"7z", "rn", archive};
    rename.insert(rename.end(), passwordOption.begin(), passwordOption.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
        PutFile(folder / std::to_string(i), files[i].Content);
        rename.insert(rename.end(), {std::to_string(i), files[i].Name});
    }
    std::filesystem::remove(archive);
    std::vector<std::string> add = {"7z", "a", "-t7z", archive, "*"};
    add.insert(add.end(), passwordOption.begin(), passwordOption.end());
    RunCommand(add, folder.Path());
    RunCommand(rename);
}

std::string ExtractWithSevenZip(const std::filesystem::path& archive, const std::string& password) {
    return RunCommand({"7z", "x", "-so", "-bse0", "-p" + password, archive});
}

std::string PictureFile(int width, int height, const char* format) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QBuffer file;
    picture.save(&file, format);
    return file.data().toStdString();
}

}  // namespace test
