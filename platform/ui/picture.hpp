#pragma once

#include <QImage>

#include "platform/base/bytes.hpp"

namespace platform {

/// The name filters of a dialog that opens pictures: all the formats together, then each by itself.
inline constexpr const char* PictureFileFilters =
    "Všechny obrázky (*.png *.gif *.jpg *.jpeg *.bmp *.tif *.tiff *.wmf);;PNG (*.png);;GIF (*.gif);;"
    "JPEG (*.jpg *.jpeg);;BMP (*.bmp);;TIFF (*.tif *.tiff);;WMF (*.wmf)";

/// The picture in the bytes of a PNG, GIF, JPEG, BMP, TIFF or WMF file; a null image when they are none of these.
QImage DecodePicture(TBytes content);

}  // namespace platform
