#include "platform/ui/document_viewer.hpp"

#include <QProcess>

#include "platform/ui/events.hpp"
#include "platform/ui/qt_text.hpp"

namespace platform {

void ShowDocument(QObject& owner, const std::filesystem::path& document, std::function<void()> onFailure) {
    // xdg-open reports a desktop without a viewer only through its exit code.
    auto* opener = new QProcess(&owner);
    opener->setProgram("xdg-open");
    opener->setArguments({ToQString(std::filesystem::absolute(document).string())});
    // A viewer that xdg-open starts may outlive it, and must not write into a pipe that nobody reads.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    const auto fail = [opener, onFailure = std::move(onFailure)] {
        opener->deleteLater();
        RunGuarded(onFailure);
    };
    QObject::connect(opener, &QProcess::finished, opener, [opener, fail](int exitCode, QProcess::ExitStatus status) {
        if (exitCode != 0 || status != QProcess::NormalExit) return fail();
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) fail();
    });
    opener->start();
}

}  // namespace platform
