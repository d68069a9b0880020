#include "suite/hand_off.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/base/format.hpp"
#include "platform/system/clock.hpp"
#include "platform/system/folders.hpp"
#include "platform/system/ini_file.hpp"
#include "platform/system/os_error.hpp"
#include "platform/system/random.hpp"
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
constexpr TKey<THandOff> PublicationKey = {"PUBLICATION", "Id", &THandOff::Publication};
/// The tick count of the moment at which a program started the next one of the publication.
constexpr const char* HandOverKey = "HandOver";

constexpr TKey<THandOff> HandOffKeys[] = {
    {"FTP", "User", &THandOff::User},           {"FTP", "Server", &THandOff::Server},
    {"FTP", "Directory", &THandOff::Directory}, PasswordKey,
    {"FTP", "MKDIR", &THandOff::Folder},        {"HTML", "Nazev", &THandOff::Name},
    {"POPIS", "popis", &THandOff::Description}, {"INSTRUKCE", "instrukce", &THandOff::Instructions},
    {"HTML", "GAMEDIR", &THandOff::WebFolder},  {"GAME", "height", &THandOff::Height},
    {"GAME", "width", &THandOff::Width},        PublicationKey,
};

constexpr TKey<TUploadedFiles> UploadedFileKeys[] = {
    {"JPG", "300x300", &TUploadedFiles::LargePicture},
    {"JPG", "160x120", &TUploadedFiles::MediumPicture},
    {"JPG", "100x100", &TUploadedFiles::SmallPicture},
    {"SWF", "name", &TUploadedFiles::Game},
};

std::filesystem::path LockFile() {
    return ProductFolder() / "upload.lock";
}

std::int64_t TickCount() {
    return platform::Clock().TickCount().count();
}

template <class TRecord>
TRecord Read(const platform::TIniFile& file, std::span<const TKey<TRecord>> keys) {
    TRecord record;
    for (const auto& key : keys) record.*key.Value = file.ReadString(key.Section, key.Name);
    return record;
}

template <class TRecord>
void Write(platform::TIniFile& file, std::span<const TKey<TRecord>> keys, const TRecord& record) {
    for (const auto& key : keys) file.WriteString(key.Section, key.Name, record.*key.Value);
}

void Save(const platform::TIniFile& file) {
    // The new file takes over the permissions of one that was left behind.
    if (platform::FileExists(HandOffFile())) {
        using std::filesystem::perms;
        std::filesystem::permissions(HandOffFile(), perms::owner_read | perms::owner_write);
    }
    file.Save();
}

/// The file, once it is known to be that publication's.
platform::TIniFile OpenFor(const std::string& publication) {
    platform::TIniFile file(HandOffFile());
    const THandOff found = Read<THandOff>(file, HandOffKeys);
    if (found.Publication == publication && !publication.empty()) return file;
    if (!platform::FileExists(HandOffFile())) {
        throw platform::EException(
            "Soubor upload.dat, s nímž se hra předává, mezitím zmizel. Publikování hry proto "
            "končí; spusťte znovu Zorvan a hru nahrajte znovu.");
    }
    throw platform::EException(platform::Format(
        "Soubor upload.dat mezitím převzalo publikování jiné hry (\"%s\"). Publikování této hry proto končí a soubory "
        "té druhé nechává, jak jsou; až skončí, spusťte znovu Zorvan a tuto hru nahrajte znovu.",
        found.Name));
}

}  // namespace

std::optional<TPublicationLock> TPublicationLock::TryTake() {
    platform::CreateFolders(ProductFolder());
    platform::TFileSystem& files = platform::FileSystem();
    try {
        if (!platform::FileExists(LockFile())) {
            try {
                return TPublicationLock(files.Create(LockFile()));
            } catch (const platform::EOSError& error) {
                // Another program has created it meanwhile.
                if (error.ErrorCode() != EEXIST) throw;
            }
        }
        return TPublicationLock(
            files.Open(LockFile(), platform::TFileAccess::ReadOnly, platform::TFileShare::Exclusive));
    } catch (const platform::EOSError& error) {
        if (error.ErrorCode() != EBUSY) throw;
        return std::nullopt;
    }
}

std::optional<TPublicationLock> TPublicationLock::Take() {
    constexpr std::chrono::milliseconds Pause{100};
    for (auto waited = std::chrono::milliseconds(0); waited < HandOverTime; waited += Pause) {
        if (auto lock = TryTake()) return lock;
        platform::Clock().Sleep(Pause);
    }
    return TryTake();
}

std::filesystem::path HandOffFile() {
    return UploadFolder() / HandOffFileName;
}

std::string NewPublication() {
    return platform::NewGuidText();
}

bool IsBeingHandedOver() {
    const std::string since = platform::TIniFile(HandOffFile()).ReadString(PublicationKey.Section, HandOverKey);
    const std::int64_t elapsed = TickCount() - std::strtoll(since.c_str(), nullptr, 10);
    return !since.empty() && elapsed >= 0 && elapsed < std::chrono::milliseconds(HandOverTime).count();
}

THandOff LoadHandOff() {
    return Read<THandOff>(platform::TIniFile(HandOffFile()), HandOffKeys);
}

TUploadedFiles LoadUploadedFiles() {
    return Read<TUploadedFiles>(platform::TIniFile(HandOffFile()), UploadedFileKeys);
}

THandOff LoadHandOff(const std::string& publication) {
    return Read<THandOff>(OpenFor(publication), HandOffKeys);
}

TUploadedFiles LoadUploadedFiles(const std::string& publication) {
    return Read<TUploadedFiles>(OpenFor(publication), UploadedFileKeys);
}

void SaveHandOff(const THandOff& handOff) {
    platform::TIniFile file(HandOffFile());
    Write<THandOff>(file, HandOffKeys, handOff);
    Save(file);
}

void SaveUploadedFiles(const std::string& publication, const TUploadedFiles& files) {
    platform::TIniFile file = OpenFor(publication);
    Write<TUploadedFiles>(file, UploadedFileKeys, files);
    Save(file);
}

void NoteHandOver(const std::string& publication) {
    platform::TIniFile file = OpenFor(publication);
    file.WriteString(PublicationKey.Section, HandOverKey, std::to_string(TickCount()));
    Save(file);
}

THandOff TakeOverHandOff(const std::string& publication) {
    platform::TIniFile file = OpenFor(publication);
    const THandOff handOff = Read<THandOff>(file, HandOffKeys);
    file.DeleteKey(PasswordKey.Section, PasswordKey.Name);
    file.DeleteKey(PublicationKey.Section, HandOverKey);
    Save(file);
    return handOff;
}

void ForgetHandOver(const std::string& publication) {
    platform::TIniFile file(HandOffFile());
    if (Read<THandOff>(file, HandOffKeys).Publication != publication) return;
    file.DeleteKey(PasswordKey.Section, PasswordKey.Name);
    file.DeleteKey(PublicationKey.Section, HandOverKey);
    Save(file);
}

void DeleteHandOff(const std::string& publication) {
    OpenFor(publication);
    std::filesystem::remove(HandOffFile());
}

}  // namespace zorvan
