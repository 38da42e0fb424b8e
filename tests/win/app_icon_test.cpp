/*
 * Loads the application icon at each listed size and samples a few pixels, then checks that a
 * window receives separate small and large icons. Both tests go through one helper that copies an
 * icon's colour bitmap into plain memory, so the pixels stay usable after the icon is destroyed.
 */
#include "host/win/app_icon.h"
#include "test_window.h"
#include "win_test_harness.h"

#include <cstdio>
#include <vector>

namespace {

// Stays all zero when the icon can't be read. Size and depth may be set while the pixels are
// empty, if only the pixel copy failed.
struct IconPicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<RGBQUAD> pixels; // top-down
};

// The colour bitmap behind an icon, read back as 32-bit pixels.
IconPicture pictureOf(HICON icon) {
    IconPicture picture;
    // GetIconInfo hands out new bitmaps that the caller owns, so both are deleted before
    // returning.
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) {
        return picture;
    }
    BITMAP bitmap = {};
    if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap) != 0) {
        picture.width = bitmap.bmWidth;
        picture.height = bitmap.bmHeight;
        picture.bitsPerPixel = bitmap.bmBitsPixel;
        BITMAPINFO request = {};
        request.bmiHeader.biSize = sizeof(request.bmiHeader);
        request.bmiHeader.biWidth = bitmap.bmWidth;
        // A negative height asks for the top row first, which makes y * width + x the index of a
        // pixel.
        request.bmiHeader.biHeight = -bitmap.bmHeight;
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        request.bmiHeader.biCompression = BI_RGB;
        // Rows of 32-bit pixels need no padding, so width times height is enough.
        picture.pixels.resize(static_cast<std::size_t>(bitmap.bmWidth * bitmap.bmHeight));
        const HDC screen = GetDC(nullptr);
        // The return value is the number of rows copied; a partial copy is discarded.
        if (GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight),
                      picture.pixels.data(), &request, DIB_RGB_COLORS) != bitmap.bmHeight) {
            picture.pixels.clear();
        }
        ReleaseDC(nullptr, screen);
    }
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask != nullptr) {
        DeleteObject(info.hbmMask);
    }
    return picture;
}

} // namespace

WIN_TEST(iconLoadsAtEachOfItsSizes) {
    for (const int size : veyra::win::kAppIconSizes) {
        const HICON icon = veyra::win::loadAppIcon(size);
        WIN_CHECK(icon != nullptr);
        if (icon == nullptr) {
            std::printf("  no icon of %d px\n", size);
            continue;
        }
        const IconPicture picture = pictureOf(icon);
        DestroyIcon(icon);
        WIN_CHECK(picture.width == size && picture.height == size);
        WIN_CHECK(picture.bitsPerPixel == 32);
        WIN_CHECK(picture.pixels.size() == static_cast<std::size_t>(size * size));
        // The lambda below indexes without a bounds check, so a wrong pixel count must skip the
        // sampling.
        if (picture.pixels.size() != static_cast<std::size_t>(size * size)) {
            continue;
        }
        // A rounded square: the corner (nearly) clear, the left page opaque and white (give or
        // take the edge of a line of text), the square below the book opaque blue.
        const auto pixel = [&](int x, int y) {
            return picture.pixels[static_cast<std::size_t>(y * size + x)];
        };
        const RGBQUAD corner = pixel(0, 0);
        // At size 32 the page sample is (8, 12) and the square sample (16, 29), since 32 - 2 - 1 =
        // 29.
        const RGBQUAD page = pixel(size / 4, size * 3 / 8);
        const RGBQUAD square = pixel(size / 2, size - 2 - size / 32);
        WIN_CHECK(corner.rgbReserved < 32);
        WIN_CHECK(page.rgbReserved == 255 && page.rgbRed >= 240 && page.rgbGreen >= 240 &&
                  page.rgbBlue >= 240);
        // The sum is computed as int, so adding 64 to a byte can't wrap.
        WIN_CHECK(square.rgbReserved == 255 && square.rgbBlue > square.rgbRed + 64);
    }
}

WIN_TEST(windowGetsTheSmallAndLargeIcon) {
    const veyra::wintest::TestWindow window;
    WIN_CHECK(veyra::win::setWindowIconsFromAppIcon(window.handle()));
    const auto iconOf = [&](WPARAM which) {
        return reinterpret_cast<HICON>(SendMessageW(window.handle(), WM_GETICON, which, 0));
    };
    const HICON smallIcon = iconOf(ICON_SMALL);
    const HICON largeIcon = iconOf(ICON_BIG);
    // Different handles rule out one icon serving both sizes.
    WIN_CHECK(smallIcon != nullptr && largeIcon != nullptr && smallIcon != largeIcon);
    // The expected widths come from the system, as they vary with display settings.
    WIN_CHECK(pictureOf(smallIcon).width == GetSystemMetrics(SM_CXSMICON));
    WIN_CHECK(pictureOf(largeIcon).width == GetSystemMetrics(SM_CXICON));
}
