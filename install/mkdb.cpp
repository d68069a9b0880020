// zorvan-mkdb FILE SCRIPT...
// Runs UTF-8 SQL scripts on a database under the suite's password, and creates the database when it is missing.

#include <cstdio>

#include "engine/engine.hpp"
#include "platform/system/file_stream.hpp"
#include "suite/settings.hpp"

namespace {

std::string ReadScript(const std::filesystem::path& file) {
    constexpr std::string_view ByteOrderMark = "\uFEFF";
    const std::string text(platform::CharsOf(platform::ReadFile(file)));
    return text.substr(text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0);
}

void RunScripts(const std::filesystem::path& file, std::span<char*> scripts) {
    const kes::TKESEngine engine;
    kes::TKESDatabase database("mkdb", file);
    database.Password = zorvan::DatabasePassword();
    // The catalogue may be running.
    database.MultiUser = true;
    if (!database.Exists()) database.CreateDatabase();
    database.Open();

    for (const char* script : scripts) kes::TKESQuery(database.DatabaseName(), ReadScript(script)).ExecSQL();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: zorvan-mkdb FILE SCRIPT...\n", stderr);
        return 1;
    }
    try {
        RunScripts(argv[1], {argv + 2, argv + argc});
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorvan-mkdb: %s\n", error.what());
        return 1;
    }
}
