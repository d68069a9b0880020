#include "tests/fuzz/targets/sandbox.hpp"

#include <cerrno>

namespace test {
namespace {

using platform::TFile;
using std::filesystem::path;

const path& Inside(const path& name) {
    if (name.has_parent_path() && name.parent_path() != std::filesystem::current_path()) {
        throw platform::EOSError(EACCES, "use", name);
    }
    return name;
}

}  // namespace

TSandbox::~TSandbox() {
    std::error_code ignored;
    std::filesystem::current_path(FOldFolder, ignored);
}

std::unique_ptr<TFile> TSandbox::Open(const path& name, platform::TFileAccess access, platform::TFileShare share) {
    return LReal.Open(Inside(name), access, share);
}

std::unique_ptr<TFile> TSandbox::Create(const path& name) {
    return LReal.Create(Inside(name));
}

std::unique_ptr<TFile> TSandbox::CreateTemporary(std::string_view prefix) {
    return LReal.CreateTemporary(prefix);
}

void TSandbox::Delete(const path& name) {
    LReal.Delete(Inside(name));
}

void TSandbox::Rename(const path& from, const path& to) {
    LReal.Rename(Inside(from), Inside(to));
}

void TSandbox::Replace(const path& from, const path& to) {
    LReal.Replace(Inside(from), Inside(to));
}

}  // namespace test
