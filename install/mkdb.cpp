// zorvan-mkdb [--create] FILE SCRIPT...
// Runs UTF-8 SQL scripts on a games or FTP database under the suite's password. Only with --create does it make the
// database when the file is missing; a mistyped path is refused, and nothing is created.

#include <cstdio>
#include <string_view>

#include "engine/engine.hpp"
#include "platform/base/format.hpp"
#include "platform/system/file_stream.hpp"
#include "suite/settings.hpp"

namespace {

constexpr const char* Usage =
    "Použití: zorvan-mkdb [--create] SOUBOR SKRIPT...\n"
    "Spustí skripty SQL (v UTF-8) na databázi v souboru SOUBOR. S --create databázi vytvoří, pokud soubor není.\n";

/// A refusal that the user can act on; its text is the whole message.
class ERefusal : public platform::EException {
public:
    using EException::EException;
};

std::string ReadScript(const std::filesystem::path& file) {
    constexpr std::string_view ByteOrderMark = "\uFEFF";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw ERefusal(platform::Format("skript \"%s\" neexistuje. Zkontrolujte jeho cestu.", file));
    }
    const std::string text(platform::CharsOf(platform::ReadFile(file)));
    return text.substr(text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0);
}

void RunScripts(const std::filesystem::path& file, bool create, std::span<char*> scripts) {
    const kes::TKESEngine engine;
    kes::TKESDatabase database("mkdb", file);
    database.Password = zorvan::DatabasePassword();
    // The catalogue may be running.
    database.MultiUser = true;
    if (!database.Exists()) {
        if (!create) {
            throw ERefusal(platform::Format(
                "databáze \"%s\" neexistuje, a nic se nevytvořilo. Zkontrolujte cestu; novou databázi vytvoří "
                "zorvan-mkdb --create.",
                file));
        }
        database.CreateDatabase();
    }
    database.Open();

    for (const char* script : scripts) {
        const std::string text = ReadScript(script);
        try {
            kes::TKESQuery(database.DatabaseName(), text).ExecSQL();
        } catch (const std::exception& error) {
            throw ERefusal(
                platform::Format("skript \"%s\" selhal. Skripty před ním proběhly, ty za ním ne, a z něj jen příkazy "
                                 "před chybou. Opravte "
                                 "ho a spusťte ho znovu, bez těch příkazů.\n"
                                 "Podrobnosti: %s",
                                 script, error.what()));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::span<char*> arguments(argv + 1, argv + argc);
    const bool create = !arguments.empty() && std::string_view(arguments.front()) == "--create";
    if (create) arguments = arguments.subspan(1);
    if (arguments.size() < 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        RunScripts(arguments.front(), create, arguments.subspan(1));
        return 0;
    } catch (const ERefusal& refusal) {
        std::fprintf(stderr, "zorvan-mkdb: %s\n", refusal.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvan-mkdb: databázi \"%s\" nelze otevřít.\nPodrobnosti: %s\n", arguments.front(),
                     error.what());
    }
    return 1;
}
