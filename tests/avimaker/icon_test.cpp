// The launcher icon avimaker draws into the game folder, read back with libpng as a desktop
// would read it.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> px;
  const std::uint8_t* at(int x, int y) const {
    return &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  }
};

Rgba readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgba out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.px.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    out = {};
  }
  return out;
}

}  // namespace

TEST(LauncherIcon, IsTheGateOnASeeThroughSquare) {
  const Rgba icon = readPng(std::string(PV_BUILD_DIR) + "/game/icon.png");
  ASSERT_EQ(icon.width, 48);
  ASSERT_EQ(icon.height, 48);
  // Only fully see-through background and fully opaque picture, nothing in between.
  int opaque = 0;
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const std::uint8_t a = icon.at(x, y)[3];
      ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
      opaque += a == 255;
    }
  }
  EXPECT_EQ(icon.at(0, 0)[3], 0);
  EXPECT_EQ(icon.at(47, 47)[3], 0);
  EXPECT_GT(opaque, 48 * 48 / 4);
  // The gate's gold (212, 168, 48) is there with its channels in order.
  bool gold = false;
  for (int y = 0; y < icon.height && !gold; ++y) {
    for (int x = 0; x < icon.width && !gold; ++x) {
      const std::uint8_t* p = icon.at(x, y);
      gold = p[0] == 212 && p[1] == 168 && p[2] == 48 && p[3] == 255;
    }
  }
  EXPECT_TRUE(gold);
}

// The icon theme's larger icons: the same picture in whole-pixel blocks (the frame is 38 x 43, so
// 2 and 5 times), centred, so that every opaque pixel of the small icon is a block of its colour.
TEST(LauncherIcon, LargerSizesAreTheSamePictureInWholePixelBlocks) {
  const Rgba small = readPng(std::string(PV_BUILD_DIR) + "/game/icon.png");
  ASSERT_EQ(small.width, 48);
  for (const auto& [size, scale] : {std::pair{128, 2}, std::pair{256, 5}}) {
    SCOPED_TRACE(size);
    const Rgba big = readPng(std::string(PV_BUILD_DIR) + "/icons/protovartija-" + std::to_string(size) + ".png");
    ASSERT_EQ(big.width, size);
    ASSERT_EQ(big.height, size);
    // The frame lies at (5, 2) of the small icon and at ((size - 38s) / 2, (size - 43s) / 2) here.
    const int ox = (size - 38 * scale) / 2, oy = (size - 43 * scale) / 2;
    int opaqueSmall = 0, opaqueBig = 0;
    for (int y = 0; y < 43; ++y) {
      for (int x = 0; x < 38; ++x) {
        const std::uint8_t* s = small.at(x + 5, y + 2);
        opaqueSmall += s[3] == 255;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const std::uint8_t* b = big.at(ox + x * scale + dx, oy + y * scale + dy);
            ASSERT_EQ(std::vector<std::uint8_t>(b, b + 4), std::vector<std::uint8_t>(s, s + 4)) << x << "," << y;
          }
        }
      }
    }
    for (std::size_t i = 3; i < big.px.size(); i += 4) opaqueBig += big.px[i] == 255;
    EXPECT_EQ(opaqueBig, opaqueSmall * scale * scale);  // nothing drawn outside the frame
  }
}
