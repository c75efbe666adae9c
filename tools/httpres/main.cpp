// httpres --out DIR [--stamp FILE] PAGE...: makes the HTTP server's document
// folder: copies each page source into DIR and draws the link arrow the pages
// show (arrow.gif). Every file is written beside its old one and renamed over
// it, so a server reading the folder never sees half a file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool bWriteFile(const std::string& path, const std::string& data) {
  const std::string tmp = path + ".new";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// LZW codes of a two-colour image, packed least significant bit first. The
// codes stay three bits wide: a clear code is sent before every two pixels,
// so the code table never grows to the next width.
std::string strLzwTwoColour(const std::vector<int>& pixels) {
  const int clear = 4, end = 5, width = 3;
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  auto put = [&](int code) {
    acc |= static_cast<unsigned>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (size_t i = 0; i < pixels.size(); i++) {
    if (i % 2 == 0) put(clear);
    put(pixels[i]);
  }
  put(end);
  if (bits) out.push_back(static_cast<char>(acc & 0xFF));
  return out;
}

// A 12 x 12 arrow pointing right, dark grey on a transparent ground.
std::string strArrowGif() {
  const int w = 12, h = 12;
  std::vector<int> px(w * h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int dy = y < h / 2 ? h / 2 - 1 - y : y - h / 2;  // distance from the middle rows
      const bool shaft = x >= 1 && x < 7 && dy <= 1;
      const bool head = x >= 6 && x - 6 <= 5 - dy;
      if (shaft || head) px[y * w + x] = 1;
    }
  std::string g = "GIF89a";
  auto u16 = [&](int v) {
    g.push_back(static_cast<char>(v & 0xFF));
    g.push_back(static_cast<char>(v >> 8));
  };
  u16(w);
  u16(h);
  g.push_back(static_cast<char>(0x80));  // a global table of two colours
  g.push_back(0);
  g.push_back(0);
  const unsigned char palette[6] = {0xFF, 0xFF, 0xFF, 0x40, 0x40, 0x40};
  g.append(reinterpret_cast<const char*>(palette), sizeof palette);
  // Colour 0 is transparent.
  const unsigned char control[8] = {0x21, 0xF9, 4, 1, 0, 0, 0, 0};
  g.append(reinterpret_cast<const char*>(control), sizeof control);
  g.push_back(0x2C);
  u16(0);
  u16(0);
  u16(w);
  u16(h);
  g.push_back(0);
  g.push_back(2);  // minimum code size
  const std::string data = strLzwTwoColour(px);
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = data.size() - i < 255 ? data.size() - i : 255;
    g.push_back(static_cast<char>(n));
    g.append(data, i, n);
  }
  g.push_back(0);
  g.push_back(0x3B);
  return g;
}

std::string strBaseName(const std::string& path) {
  const size_t s = path.find_last_of('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, stamp;
  std::vector<std::string> pages;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--stamp") && i + 1 < argc) {
      stamp = argv[++i];
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: httpres --out DIR [--stamp FILE] PAGE...\n");
      return 2;
    } else {
      pages.push_back(argv[i]);
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "httpres: --out DIR is missing\n");
    return 2;
  }
  if (!out.empty() && out.back() != '/') out += '/';
  for (const std::string& p : pages) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in || !bWriteFile(out + strBaseName(p), ss.str())) {
      std::fprintf(stderr, "httpres: cannot copy %s to %s\n", p.c_str(), out.c_str());
      return 1;
    }
  }
  if (!bWriteFile(out + "arrow.gif", strArrowGif())) {
    std::fprintf(stderr, "httpres: cannot write %sarrow.gif\n", out.c_str());
    return 1;
  }
  if (!stamp.empty() && !bWriteFile(stamp, std::to_string(pages.size() + 1) + " files\n")) {
    std::fprintf(stderr, "httpres: cannot write %s\n", stamp.c_str());
    return 1;
  }
  return 0;
}
