#include "catalogue/database_messages.hpp"

#include <optional>
#include <regex>

#include "platform/base/format.hpp"
#include "suite/settings.hpp"

namespace zorvan {
namespace {

constexpr int RepairNeededError = 20302;
/// The engine's error for a file that cannot grow. It leaves the file as the last finished change left it.
constexpr int GrowthError = 30370;

/// The name in "Field 'name' not found", as the datasets and the engine say it; nothing for any other message.
std::optional<std::string> MissingField(std::string_view message) {
    static const std::regex missing("Field '([^']*)' not found");
    std::match_results<std::string_view::const_iterator> found;
    if (!std::regex_search(message.begin(), message.end(), found, missing)) return std::nullopt;
    return found[1].str();
}

}  // namespace

bool NeedsRepair(const std::exception& error) {
    const auto* const engineError = dynamic_cast<const kes::EKESException*>(&error);
    // Some operations pass the engine's error on inside their own.
    return (engineError && engineError->NativeError() == RepairNeededError) ||
           std::string_view(error.what()).find("Native error: 20302") != std::string_view::npos;
}

std::string ErrorText(const std::exception& error) {
    const std::string_view message = error.what();
    const auto* const engineError = dynamic_cast<const kes::EKESException*>(&error);
    if (engineError && engineError->NativeError() == GrowthError &&
        message.find("the disk is full") != std::string_view::npos) {
        return platform::Format(
            "Na disku s databází došlo místo, a proto se změna neuložila. Databáze zůstala, jak byla před ní.\n\n"
            "Uvolněte místo na disku a akci opakujte.\n\nPodrobnosti: %s",
            message);
    }
    if (const auto field = MissingField(message)) {
        return platform::Format(
            "Tabulce chybí sloupec \"%s\", který katalog potřebuje: nebyla založena příkazem \"Vytvořit\".\n\n"
            "Sloupec do ní doplňte, nebo hry zapisujte do tabulky, kterou založí příkaz \"Vytvořit\".\n\n"
            "Podrobnosti: %s",
            *field, message);
    }
    if (!NeedsRepair(error)) return {};
    return "Databázi je třeba opravit: změny v ní nebyly úplně zapsány. Dokud nebude opravena, nelze do ní nic "
           "uložit.\n\n"
           "Zavřete katalog Zorvan, a je-li spuštěný ještě jinde, zavřete ho i tam. Pak ho spusťte znovu a na otázku, "
           "zda databázi opravit, odpovězte Ano.";
}

std::string RepairQuestion(const std::filesystem::path& database) {
    return platform::Format(
        "Databáze \"%s\" nebyla naposledy správně zavřena: zápis změn v ní se přerušil. Chcete ji nyní opravit?\n\n"
        "Oprava zachová všechno, co přečíst lze, a řekne, co se ztratilo. Bez opravy ji lze jen číst.",
        database);
}

std::string MissingDatabase(const std::filesystem::path& database, std::string_view detail) {
    return platform::Format(
        "Databáze her \"%s\" nebyla nalezena: soubor byl přesunut, přejmenován nebo smazán.\n\n"
        "Vraťte ho na jeho místo, nebo smažte soubor \"%s\" a spusťte katalog znovu: databázi pak vyhledá sám."
        "\n\nPodrobnosti: %s",
        database, DatabaseSettingsFile(), detail);
}

std::string RepairReport(std::string_view log) {
    return "Databáze byla opravena. Co se při opravě ztratilo nebo změnilo, uvádí tento záznam:\n\n" + std::string(log);
}

}  // namespace zorvan
