#include "platform/ui/picture.hpp"

#include "tests/support/bytes.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/desktop/window_test.hpp"

namespace platform {
namespace {

using Picture = test::TWindowTest;

TEST_F(Picture, ReadsEveryBitmapFormat) {
    for (const char* format : {"PNG", "JPG", "BMP", "TIFF"}) {
        EXPECT_EQ(DecodePicture(BytesOf(test::PictureFile(30, 20, format))).size(), QSize(30, 20)) << format;
    }
    const auto gif =
        test::FromHex("474946383961 0100 0100 80 00 00 ff0000 000000 2c 0000 0000 0100 0100 00 02 02 4401 00 3b");
    EXPECT_EQ(DecodePicture(gif).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(DecodePicture({}).isNull());
}

TEST_F(Picture, DrawsAMetafileAndRefusesOneThatIsCutShort) {
    const auto metafile = test::FromHex(
        "d7cdc69a 0000 0000 0000 c000 6000 6000 00000000 d157"  // 192 by 96 units, 96 to the inch
        "0100 0900 0003 28000000 0100 07000000 0000"            // the header
        "05000000 0b02 0000 0000  05000000 0c02 6000 c000"      // the window's origin and extent
        "07000000 fc02 0000 ff000000 0000  04000000 2d01 0000"  // a red brush, selected
        "07000000 1b04 6000 c000 0000 0000  03000000 0000");    // a rectangle, and the end
    const QImage picture = DecodePicture(metafile);
    ASSERT_EQ(picture.size(), QSize(192, 96));
    EXPECT_EQ(picture.pixelColor(96, 48), QColor(Qt::red));
    EXPECT_TRUE(DecodePicture(TBytes(metafile).first(50)).isNull());
}

}  // namespace
}  // namespace platform
