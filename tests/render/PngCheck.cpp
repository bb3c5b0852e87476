// Says whether a PNG shows a picture: fails (exit 1) when it cannot be read, is blank, or is
// (nearly) one colour. Prints what it measured as one JSON line.
//   png_check FILE
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/http/DecodedImage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_check FILE\n");
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  auto image = pl::DecodeImage(bytes, &error);
  if (!image) {
    std::fprintf(stderr, "png_check: %s: %s\n", argv[1], error.empty() ? "not an image" : error.c_str());
    return 1;
  }
  // Colours counted at 5 bits a channel, so noise does not pass for a picture.
  std::map<uint32_t, size_t> colours;
  double lum = 0;
  const size_t pixels = static_cast<size_t>(image->width) * image->height;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = &image->rgba[i * 4];
    colours[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)]++;
    lum += (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) / 255.0;
  }
  size_t top = 0;
  for (const auto& [c, n] : colours) top = std::max(top, n);
  double share = pixels ? static_cast<double>(top) / static_cast<double>(pixels) : 1.0;
  double mean = pixels ? lum / static_cast<double>(pixels) : 0.0;
  std::printf("{\"width\":%d,\"height\":%d,\"colours\":%zu,\"top_colour_share\":%.3f,\"mean_luminance\":%.3f}\n",
              image->width, image->height, colours.size(), share, mean);
  if (pixels == 0 || colours.size() < 64 || share > 0.9 || mean < 0.02) {
    std::fprintf(stderr, "png_check: %s looks blank or one colour\n", argv[1]);
    return 1;
  }
  return 0;
}
