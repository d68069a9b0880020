#include "generator/snippets.hpp"

#include <array>

#include "platform/base/format.hpp"
#include "platform/base/text.hpp"

namespace zorvan {

using platform::Format;
using platform::PercentEncode;
using platform::ReplaceAll;

namespace {

struct TPreview {
    int Width;
    int Height;
    std::string TUploadedFiles::*File;
};

const TPreview& Preview(TPictureSize size) {
    static constexpr std::array<TPreview, 3> Previews = {{
        {100, 100, &TUploadedFiles::SmallPicture},
        {160, 120, &TUploadedFiles::MediumPicture},
        {300, 300, &TUploadedFiles::LargePicture},
    }};
    return Previews.at(static_cast<std::size_t>(size));
}

/// For text between tags, and for an attribute in double quotes.
std::string EscapeHtml(std::string_view text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
            case '&': result += "&amp;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            case '"': result += "&quot;"; break;
            default: result += c;
        }
    }
    return result;
}

/// For a value in a style attribute, which must end neither the attribute nor its own declaration.
std::string EscapeCss(std::string_view value) {
    return EscapeHtml(ReplaceAll(ReplaceAll(value, "\\", "\\\\"), ";", "\\;"));
}

const char* StyleDeclaration(std::string_view fontStyle) {
    if (fontStyle == FontStylePlaceholder) return "font-style: Normal";
    if (fontStyle == "Bold") return "font-weight: Bold";
    if (fontStyle == "Underline") return "text-decoration: Underline";
    return "font-style: Italic";
}

/// A span tag up to the end of its last declaration.
std::string SpanOpening(const TTextStyle& style, const char* defaultSize) {
    return Format(R"(     <span style="color: %s; font-size: %spx; font-family: %s; %s)", EscapeCss(style.Color),
                  style.FontSize == FontSizePlaceholder ? defaultSize : EscapeCss(style.FontSize),
                  style.FontName == FontNamePlaceholder ? "Arial" : EscapeCss(style.FontName),
                  StyleDeclaration(style.FontStyle));
}

TLines Concatenate(std::initializer_list<TLines> pieces) {
    TLines lines;
    for (const TLines& piece : pieces) lines.insert(lines.end(), piece.begin(), piece.end());
    return lines;
}

}  // namespace

TLines TSnippetBuilder::PostSnippet() const {
    return FChoices.Layout == TPostLayout::Vertical ? Style_Vertical() : Style_Horizontal();
}

TLines TSnippetBuilder::GameSnippet() const {
    return {
        "<iframe",
        Format(R"(  width="%s")", EscapeHtml(FGame.Width)),
        Format(R"(  height="%s")", EscapeHtml(FGame.Height)),
        R"(  style="display: block; margin-left: auto; margin-right: auto;")",
        Format(R"(  src="%s")", EscapeHtml(GameLocation())),
        R"(  scrolling="no")",
        R"(  allowtransparency="true")",
        R"(  frameborder="1">)",
        "</iframe>",
    };
}

// The tags of both layouts do not pair up. Browsers mend that, and the posts of a site are to look alike.
TLines TSnippetBuilder::Style_Vertical() const {
    return Concatenate({
        {Table_style(), " <tbody>", "  <tr>", "   <td>", R"(    <p style="text-align: Center">)"},
        Title(),
        {URLgame(), URLimage(), "     </a>", "    </p>"},
        Texts(),
        {"   </td>", "  </tr>", " </tbody>", "</table>"},
    });
}

TLines TSnippetBuilder::Style_Horizontal() const {
    return Concatenate({
        {R"(<table align="left" border="1">)", " <tbody>", "  <tr>", R"(   <td style="text-align: Left;">)", "    <p>"},
        Title(),
        {"    <p>", URLgame(), URLimage(), "     </a>", "    <br>"},
        Texts(),
        {"    </br>", "   </td>", "  </tr>", " </tbody>", "</table>"},
    });
}

TLines TSnippetBuilder::Title() const {
    return {Nadpis_font(), Format("      <strong>%s</strong>", EscapeHtml(FGame.Name)), "     </span>", "    </p>"};
}

TLines TSnippetBuilder::Texts() const {
    return {
        R"(    <p style="text-align: Left">)",
        Popis_style(),
        "     <strong>Popis:</strong>",
        Popis_style(),
        "       " + EscapeHtml(FGame.Description),
        "     </span>",
        "     <p>",
        Instrukce_style(),
        "     <strong>Ovládání:</strong>",
        Instrukce_style(),
        "       " + EscapeHtml(FGame.Instructions),
        "     </p>",
        "     </span>",
    };
}

std::string TSnippetBuilder::Table_style() const {
    return Format(R"(<table style="Width: %dpx;" align="Left" border="1">)", Preview(FChoices.Picture).Width);
}

std::string TSnippetBuilder::Nadpis_font() const {
    return SpanOpening(FChoices.Title, "20") + ";\" />";
}

std::string TSnippetBuilder::Popis_style() const {
    return SpanOpening(FChoices.Description, "15") + "\">";
}

std::string TSnippetBuilder::Instrukce_style() const {
    return SpanOpening(FChoices.Instructions, "15") + "\">";
}

std::string TSnippetBuilder::URLgame() const {
    return Format(R"(     <a href="%s">)", EscapeHtml(GameLocation()));
}

std::string TSnippetBuilder::URLimage() const {
    const TPreview& preview = Preview(FChoices.Picture);
    return Format(R"(      <img src="%s" width="%d" height="%d" id=" %s" align="left"/>)",
                  EscapeHtml(WebLocation(FFiles.*preview.File)), preview.Width, preview.Height,
                  EscapeHtml(FGame.Folder));
}

std::string TSnippetBuilder::WebLocation(const std::string& fileName) const {
    return Format("%s/%s/%s/%s", FChoices.Domain, PercentEncode(FGame.WebFolder), PercentEncode(FGame.Folder),
                  PercentEncode(fileName));
}

}  // namespace zorvan
