#include "generator/snippets.hpp"

#include <gtest/gtest.h>

#include "platform/base/text.hpp"

namespace zorvan {
namespace {

class Snippets : public testing::Test {
protected:
    TLines Post() const { return TSnippetBuilder(Game, Files, Choices).PostSnippet(); }
    TLines Frame() const { return TSnippetBuilder(Game, Files, Choices).GameSnippet(); }

    THandOff Game{.Folder = "had",
                  .Name = "Žlutý had",
                  .Description = "Sbírej jablka.",
                  .Instructions = "Šipky",
                  .WebFolder = "hry",
                  .Height = "480",
                  .Width = "640"};
    TUploadedFiles Files{"l.jpg", "m.jpg", "s.jpg", "had.swf"};
    TSnippetChoices Choices{"http://web.cz"};
};

TEST_F(Snippets, BuildTheVerticalPost) {
    EXPECT_EQ(platform::Join(Post(), "\n"), R"(<table style="Width: 100px;" align="Left" border="1">
 <tbody>
  <tr>
   <td>
    <p style="text-align: Center">
     <span style="color: Navy; font-size: 20px; font-family: Arial; font-style: Normal;" />
      <strong>Žlutý had</strong>
     </span>
    </p>
     <a href="http://web.cz/hry/had/had.swf">
      <img src="http://web.cz/hry/had/s.jpg" width="100" height="100" id=" had" align="left"/>
     </a>
    </p>
    <p style="text-align: Left">
     <span style="color: Red; font-size: 15px; font-family: Arial; font-style: Normal">
     <strong>Popis:</strong>
     <span style="color: Red; font-size: 15px; font-family: Arial; font-style: Normal">
       Sbírej jablka.
     </span>
     <p>
     <span style="color: Green; font-size: 15px; font-family: Arial; font-style: Normal">
     <strong>Ovládání:</strong>
     <span style="color: Green; font-size: 15px; font-family: Arial; font-style: Normal">
       Šipky
     </p>
     </span>
   </td>
  </tr>
 </tbody>
</table>)");
}

TEST_F(Snippets, BuildTheHorizontalPostInTheChosenFonts) {
    Choices.Layout = TPostLayout::Horizontal;
    Choices.Picture = TPictureSize::Medium;
    Choices.Title = {"#102030", "DejaVu Sans", "24", "Bold"};
    Choices.Description = {"Red", "Verdana", "12", "Italic"};
    Choices.Instructions.FontStyle = "Underline";
    EXPECT_EQ(platform::Join(Post(), "\n"), R"(<table align="left" border="1">
 <tbody>
  <tr>
   <td style="text-align: Left;">
    <p>
     <span style="color: #102030; font-size: 24px; font-family: DejaVu Sans; font-weight: Bold;" />
      <strong>Žlutý had</strong>
     </span>
    </p>
    <p>
     <a href="http://web.cz/hry/had/had.swf">
      <img src="http://web.cz/hry/had/m.jpg" width="160" height="120" id=" had" align="left"/>
     </a>
    <br>
    <p style="text-align: Left">
     <span style="color: Red; font-size: 12px; font-family: Verdana; font-style: Italic">
     <strong>Popis:</strong>
     <span style="color: Red; font-size: 12px; font-family: Verdana; font-style: Italic">
       Sbírej jablka.
     </span>
     <p>
     <span style="color: Green; font-size: 15px; font-family: Arial; text-decoration: Underline">
     <strong>Ovládání:</strong>
     <span style="color: Green; font-size: 15px; font-family: Arial; text-decoration: Underline">
       Šipky
     </p>
     </span>
    </br>
   </td>
  </tr>
 </tbody>
</table>)");
}

TEST_F(Snippets, BuildTheFrameOfTheGame) {
    EXPECT_EQ(platform::Join(Frame(), "\n"), R"(<iframe
  width="640"
  height="480"
  style="display: block; margin-left: auto; margin-right: auto;"
  src="http://web.cz/hry/had/had.swf"
  scrolling="no"
  allowtransparency="true"
  frameborder="1">
</iframe>)");
}

TEST_F(Snippets, EscapeEveryValueForItsPlace) {
    Game = {.Folder = "a\"č",
            .Name = "Tom & <Jerry>",
            .Description = "<script>",
            .Instructions = "a<b",
            .WebFolder = "mé hry",
            .Height = "\"",
            .Width = "1\" onload=\"x"};
    Files = {.LargePicture = "50%.jpg", .Game = "a#b?.swf"};
    Choices = {.Domain = "http://w/\"&", .Picture = TPictureSize::Large, .Title = {"red;top:0", "\"><b>", "\\"}};

    const TLines post = Post();
    EXPECT_EQ(post[0], R"(<table style="Width: 300px;" align="Left" border="1">)");
    EXPECT_EQ(post[5], R"(     <span style="color: red\;top:0; font-size: \\px; font-family: &quot;&gt;&lt;b&gt;; )"
                       R"(font-style: Normal;" />)");
    EXPECT_EQ(post[6], "      <strong>Tom &amp; &lt;Jerry&gt;</strong>");
    EXPECT_EQ(post[9], R"(     <a href="http://w/&quot;&amp;/m%C3%A9%20hry/a%22%C4%8D/a%23b%3F.swf">)");
    EXPECT_EQ(post[10], R"(      <img src="http://w/&quot;&amp;/m%C3%A9%20hry/a%22%C4%8D/50%25.jpg" )"
                        R"(width="300" height="300" id=" a&quot;č" align="left"/>)");
    EXPECT_EQ(post[17], "       &lt;script&gt;");
    EXPECT_EQ(post[23], "       a&lt;b");

    const TLines frame = Frame();
    EXPECT_EQ(frame[1], R"(  width="1&quot; onload=&quot;x")");
    EXPECT_EQ(frame[2], R"(  height="&quot;")");
    EXPECT_EQ(frame[4], R"(  src="http://w/&quot;&amp;/m%C3%A9%20hry/a%22%C4%8D/a%23b%3F.swf")");
}

}  // namespace
}  // namespace zorvan
