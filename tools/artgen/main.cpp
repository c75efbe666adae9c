// artgen --out DIR [--stamp FILE]: draws every image below DIR (the build's
// resource directory) and touches FILE when all were written.
// artgen --list: prints "path width height" per image.
#include <cstdio>
#include <cstring>
#include <string>

#include "ArtGen.h"

int main(int argc, char** argv) {
  std::string out, stamp;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--stamp") && i + 1 < argc) {
      stamp = argv[++i];
    } else if (!std::strcmp(argv[i], "--list")) {
      list = true;
    } else {
      std::fprintf(stderr, "usage: artgen --out DIR [--stamp FILE] | --list\n");
      return 2;
    }
  }
  if (list) {
    for (const tagARTIMAGE& img : ArtImages())
      std::printf("%s %d %d\n", img.pszPath, img.iWidth, img.iHeight);
    return 0;
  }
  if (out.empty()) {
    std::fprintf(stderr, "artgen: --out DIR is missing\n");
    return 2;
  }
  std::string err;
  const int failed = ArtWriteAll(out, &err);
  if (failed) {
    std::fprintf(stderr, "artgen: %d image(s) not written, first: %s\n", failed, err.c_str());
    return 1;
  }
  if (!stamp.empty()) {
    FILE* f = std::fopen(stamp.c_str(), "w");
    if (!f) {
      std::fprintf(stderr, "artgen: cannot write %s\n", stamp.c_str());
      return 1;
    }
    std::fprintf(f, "%zu images\n", ArtImages().size());
    std::fclose(f);
  }
  return 0;
}
