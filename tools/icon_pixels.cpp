// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: turns the window icon's rendered PNGs into premultiplied ARGB pixels in a C++
// source, so that the program shows its built-in icon without decoding a picture at its start.
// Usage: icon_pixels OUT.cpp SIZE=FILE.png...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QFile>
#include <QImage>

// Two strings grow side by side, one with the pixel arrays and one with the table that names them,
// and are joined after the last picture. The output is opened only then, so a bad argument leaves
// an existing OUT.cpp as it was. Exit code 2 means a wrong command line, 1 an unusable picture or
// output.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icon_pixels OUT.cpp SIZE=FILE.png...\n");
    return 2;
  }
  std::string out =
      "// Made by tools/icon_pixels from the icon's rendered PNGs; not to be edited.\n"
      "#include \"ui/desktop/BuiltInIcon.h\"\n\nnamespace zumbrelo {\n\nnamespace {\n\n";
  std::string table = "const BuiltInPicture kBuiltInIcon[] = {\n";
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    const char* eq = std::strchr(arg, '=');
    if (eq == nullptr) {
      std::fprintf(stderr, "icon_pixels: %s is not SIZE=FILE\n", arg);
      return 2;
    }
    // Text that is no number gives 0, which the size check below rejects, as no loaded image is 0
    // pixels wide.
    const int size = std::atoi(std::string(arg, eq).c_str());
    const QImage read(QString::fromLocal8Bit(eq + 1), "png");
    if (read.isNull() || read.width() != size || read.height() != size) {
      std::fprintf(stderr, "icon_pixels: %s is not a %dx%d PNG\n", eq + 1, size, size);
      return 1;
    }
    // Fixes each pixel as one 0xAARRGGBB word with its colours scaled by alpha: half-transparent
    // white, 0x80ffffff, becomes 0x80808080.
    const QImage image = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::string name = "kPixels" + std::to_string(size);
    out += "const std::uint32_t " + name + "[] = {";
    for (int y = 0; y < size; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < size; ++x) {
        char word[24];
        // Columns 0, 8, 16 and so on start a new line; the longest word takes 17 characters and
        // the terminator.
        std::snprintf(word, sizeof word, "%s0x%08xu,", x % 8 == 0 ? "\n    " : " ", line[x]);
        out += word;
      }
    }
    out += "\n};\n\n";
    table += "    {" + std::to_string(size) + ", " + name + "},\n";
  }
  out += "}  // namespace\n\n" + table + "};\n\n}  // namespace zumbrelo\n";
  QFile file(QString::fromLocal8Bit(argv[1]));
  // The flush brings out errors that buffered writing would hide, such as a full disk.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()) ||
      !file.flush()) {
    std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
