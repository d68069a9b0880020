#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/components/dialogs/dialogs.hpp"
#include "engine/engine.hpp"

// What the catalogue tells the user of its databases, in Czech, where the engine's own words are English: these come
// first, and the engine's follow as the detail.

namespace zorvan {

/// What the catalogue says of an error of its databases, or nothing where the error's own message says it.
std::string ErrorText(const std::exception& error);
/// Whether the error says that a database needs the repair, which alone lets it take changes again.
bool NeedsRepair(const std::exception& error);
/// What the catalogue says when the games database is not where its settings put it.
std::string MissingDatabase(const std::filesystem::path& database, std::string_view detail);
/// What the catalogue says after a repair, before the engine's record of what it lost or changed.
std::string RepairReport(std::string_view log);
/// What the catalogue asks when it opens a database whose last change was cut short.
std::string RepairQuestion(const std::filesystem::path& database);

/// The engine's windows, with the catalogue's words around what the engine tells after a repair. While it lives the
/// engine reaches the user through it.
class TCatalogueDialogs final : public kes::TKESUserInterface {
public:
    std::optional<std::string> AskPassword(const std::string& name) override { return FDialogs.AskPassword(name); }
    bool Confirm(const std::string& question) override { return FDialogs.Confirm(question); }
    /// The engine warns only with the record of a repair.
    void Notify(kes::TKESMessageKind kind, const std::string& text) override {
        FDialogs.Notify(kind, kind == kes::TKESMessageKind::Warning ? RepairReport(text) : text);
    }
    std::unique_ptr<kes::TKESProgress> BeginProgress(const std::string& text, bool showAtOnce) override {
        return FDialogs.BeginProgress(text, showAtOnce);
    }
    void ReportException(const std::exception& error) override { FDialogs.ReportException(error); }

private:
    kes::TKESDialogs FDialogs;
    // Put in place after FDialogs, so that it serves in its stead.
    kes::TKESScopedUserInterface FInUse{*this};
};

}  // namespace zorvan
