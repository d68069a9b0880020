#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "suite/hand_off.hpp"

namespace zorvan {

/// What a font field holds while nothing has been chosen.
inline constexpr const char* FontNamePlaceholder = "Název písma";
inline constexpr const char* FontSizePlaceholder = "Velikost písma";
inline constexpr const char* FontStylePlaceholder = "Styl písma";

/// The look of one text of the post, as it stands in the fields of the form.
struct TTextStyle {
    std::string Color;
    std::string FontName = FontNamePlaceholder;
    std::string FontSize = FontSizePlaceholder;
    /// "Bold" or "Underline"; any other choice means italics.
    std::string FontStyle = FontStylePlaceholder;
};

enum class TPictureSize : std::uint8_t { Small, Medium, Large };
enum class TPostLayout : std::uint8_t { Vertical, Horizontal };

struct TSnippetChoices {
    /// The address of the web site, without a slash at the end.
    std::string Domain;
    TPostLayout Layout = TPostLayout::Vertical;
    TPictureSize Picture = TPictureSize::Small;
    TTextStyle Title{"Navy"};
    TTextStyle Description{"Red"};
    TTextStyle Instructions{"Green"};
};

using TLines = std::vector<std::string>;

/// Builds the HTML for one uploaded game. Whatever comes from the game or from the user is escaped for its place.
class TSnippetBuilder {
public:
    TSnippetBuilder(THandOff game, TUploadedFiles files, TSnippetChoices choices)
        : FGame(std::move(game)), FFiles(std::move(files)), FChoices(std::move(choices)) {}

    /// A table with the title, a picture that links to the game, the description and the instructions.
    TLines PostSnippet() const;
    /// A frame that holds the game.
    TLines GameSnippet() const;
    /// The address of the game file.
    std::string GameLocation() const { return WebLocation(FFiles.Game); }

private:
    TLines Style_Vertical() const;
    TLines Style_Horizontal() const;
    TLines Title() const;
    TLines Texts() const;

    std::string Table_style() const;
    std::string Nadpis_font() const;
    std::string Popis_style() const;
    std::string Instrukce_style() const;
    std::string URLgame() const;
    std::string URLimage() const;
    std::string WebLocation(const std::string& fileName) const;

    THandOff FGame;
    TUploadedFiles FFiles;
    TSnippetChoices FChoices;
};

}  // namespace zorvan
