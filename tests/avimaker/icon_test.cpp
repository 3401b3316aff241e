// The launcher icon avimaker draws into the game folder, read back with libpng as a desktop
// would read it.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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
