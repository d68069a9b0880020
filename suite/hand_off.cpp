#include "suite/hand_off.hpp"

#include <span>

#include "platform/system/file.hpp"
#include "platform/system/ini_file.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {
namespace {

template <class TRecord>
struct TKey {
    const char* Section;
    const char* Name;
    std::string TRecord::*Value;
};

constexpr TKey<THandOff> PasswordKey = {"FTP", "Pass", &THandOff::Password};

constexpr TKey<THandOff> HandOffKeys[] = {
    {"FTP", "User", &THandOff::User},           {"FTP", "Server", &THandOff::Server},
    {"FTP", "Directory", &THandOff::Directory}, PasswordKey,
    {"FTP", "MKDIR", &THandOff::Folder},        {"HTML", "Nazev", &THandOff::Name},
    {"POPIS", "popis", &THandOff::Description}, {"INSTRUKCE", "instrukce", &THandOff::Instructions},
    {"HTML", "GAMEDIR", &THandOff::WebFolder},  {"GAME", "height", &THandOff::Height},
    {"GAME", "width", &THandOff::Width},
};

constexpr TKey<TUploadedFiles> UploadedFileKeys[] = {
    {"JPG", "300x300", &TUploadedFiles::LargePicture},
    {"JPG", "160x120", &TUploadedFiles::MediumPicture},
    {"JPG", "100x100", &TUploadedFiles::SmallPicture},
    {"SWF", "name", &TUploadedFiles::Game},
};

template <class TRecord>
TRecord Load(std::span<const TKey<TRecord>> keys) {
    const platform::TIniFile file(HandOffFile());
    TRecord record;
    for (const auto& key : keys) record.*key.Value = file.ReadString(key.Section, key.Name);
    return record;
}

template <class TRecord>
void Save(std::span<const TKey<TRecord>> keys, const TRecord& record) {
    platform::TIniFile file(HandOffFile());
    for (const auto& key : keys) file.WriteString(key.Section, key.Name, record.*key.Value);
    // The new file takes over the permissions of one that was left behind.
    if (platform::FileExists(HandOffFile())) {
        using std::filesystem::perms;
        std::filesystem::permissions(HandOffFile(), perms::owner_read | perms::owner_write);
    }
    file.Save();
}

}  // namespace

std::filesystem::path HandOffFile() {
    return UploadFolder() / HandOffFileName;
}

THandOff LoadHandOff() {
    return Load<THandOff>(HandOffKeys);
}

TUploadedFiles LoadUploadedFiles() {
    return Load<TUploadedFiles>(UploadedFileKeys);
}

void SaveHandOff(const THandOff& handOff) {
    Save<THandOff>(HandOffKeys, handOff);
}

void SaveUploadedFiles(const TUploadedFiles& files) {
    Save<TUploadedFiles>(UploadedFileKeys, files);
}

void RemoveHandOffPassword() {
    if (!platform::FileExists(HandOffFile())) return;
    platform::TIniFile file(HandOffFile());
    file.DeleteKey(PasswordKey.Section, PasswordKey.Name);
    file.Save();
}

}  // namespace zorvan
