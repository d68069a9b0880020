#include "platform/ui/picture.hpp"

#include <cstdio>

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include "platform/base/scope.hpp"

namespace platform {
namespace {

QImage DecodeBitmap(TBytes content) {
    return QImage::fromData(QByteArrayView(content.data(), std::ssize(content)));
}

/// Whether `content` starts as a metafile does, with or without the header that says where to place it.
bool LooksLikeMetafile(TBytes content) {
    if (content.size() < sizeof(std::uint32_t)) return false;
    const auto start = Load<std::uint32_t>(content);
    return start == 0x9AC6CDD7 || start == 0x00090001 || start == 0x00090002;
}

/// Draws the metafile and writes the result to `png`. The library's mode that hands out pixels leaks them.
bool RenderMetafile(TByteVector content, std::FILE* png) {
    constexpr double DotsPerInch = 96;
    constexpr int LongestSide = 1024;

    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    const auto flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) return false;
    const TScopeExit destroy([api] { wmf_api_destroy(api); });

    wmf_gd_t& device = *WMF_GD_GetData(api);
    unsigned width = 0;
    unsigned height = 0;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(content.data()), std::ssize(content)) != wmf_E_None ||
        wmf_scan(api, 0, &device.bbox) != wmf_E_None ||
        wmf_display_size(api, &width, &height, DotsPerInch, DotsPerInch) != wmf_E_None) {
        return false;
    }
    QSize size(static_cast<int>(width), static_cast<int>(height));
    if (size.width() > LongestSide || size.height() > LongestSide)
        size.scale(LongestSide, LongestSide, Qt::KeepAspectRatio);
    if (size.isEmpty()) return false;

    device.type = wmf_gd_png;
    device.flags |= WMF_GD_OUTPUT_FILE;
    device.file = png;
    device.width = static_cast<unsigned>(size.width());
    device.height = static_cast<unsigned>(size.height());
    wmfD_Rect bounds = device.bbox;
    return wmf_play(api, 0, &bounds) == wmf_E_None;
}

QImage DecodeMetafile(TBytes content) {
    char* png = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&png, &size);
    if (!stream) return {};
    const bool rendered = RenderMetafile({content.begin(), content.end()}, stream);
    std::fclose(stream);
    const TScopeExit release([png] { std::free(png); });
    return rendered ? DecodeBitmap(std::as_bytes(std::span(png, size))) : QImage();
}

}  // namespace

QImage DecodePicture(TBytes content) {
    return LooksLikeMetafile(content) ? DecodeMetafile(content) : DecodeBitmap(content);
}

}  // namespace platform
