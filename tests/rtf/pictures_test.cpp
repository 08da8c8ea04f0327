// The reader's pictures: which graphic each picture kind becomes, the display size from
// the goal or the metafile extents, undecodable data, and linked picture files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "rtf/RVRTF.h"

namespace fs = std::filesystem;

namespace {

// Builds small RTF documents that each hold one \pict group or an INCLUDEPICTURE field, reads them
// with TRVRTFReader and checks what the reader offers through OnNewPicture. The byte builders
// produce picture data, Pict wraps that data as hex digits in a document, and Read runs the reader
// at 96 pixels per inch and copies each offer into an Offered record. The linked-file tests write
// real files into a fresh temporary folder and either pass it as the base path or make it the
// working folder, which they restore before deleting it. Hex writes each byte as two lowercase
// digits, high half first, so byte 0xAB becomes "ab".
std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// Appends v in little-endian order: Put16(s, 0x0300) adds byte 0x00 then 0x03, and Put32 does the
// same over four bytes, lowest first.
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A packed 1 x 1 bitmap of 24 bits.
std::string Dib1x1() {
  // Twelve bytes from the three Put32 values, four from the two Put16 values, 24 zero bytes and
  // four final bytes: 44 bytes in all.
  std::string s;
  for (uint32_t v : {40u, 1u, 1u}) Put32(s, v);
  Put16(s, 1);
  Put16(s, 24);
  s += std::string(24, '\0');
  s += std::string("\x00\x00\xFF\x00", 4);
  return s;
}

// A Windows metafile of a header and the end record.
std::string Wmf() {
  // Nine writes of 2 or 4 bytes give 24 bytes; the display extents of this data come from \picw
  // and \pich, since the same bytes yield 96 x 48 or 38 x 19 depending on those words.
  std::string s;
  Put16(s, 1);
  Put16(s, 9);
  Put16(s, 0x300);
  Put32(s, 12);
  Put16(s, 0);
  Put32(s, 3);
  Put16(s, 0);
  Put32(s, 3);
  Put16(s, 0);
  return s;
}

// An enhanced metafile of a header (frame 0,0 - 2540,1270 in 0.01 mm) and the end record.
std::string Emf() {
  // Fourteen 32-bit values, two 16-bit ones, then seven and five more 32-bit values make 108
  // bytes. Unlike the Windows metafile, its extents come from these bytes, since the \emfblip case
  // gives no \picw or \pich yet yields 96 x 48.
  std::string s;
  for (uint32_t v :
       {1u, 88u, 0u, 0u, 95u, 47u, 0u, 0u, 2540u, 1270u, 0x464D4520u, 0x10000u, 108u, 2u})
    Put32(s, v);
  Put16(s, 1);
  Put16(s, 0);
  for (uint32_t v : {0u, 0u, 0u, 1024u, 768u, 320u, 240u}) Put32(s, v);
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(s, v);
  return s;
}

// Encodes a w x h bitmap filled with one colour, so the decoded JPEG's pixel size is known to the
// tests.
std::string Jpeg(int w, int h) {
  TBitmap b;
  b.SetSize(w, h);
  b.Fill(0x0000FF);
  return b.EncodeJPEG(90);
}

// Copy of one OnNewPicture call; fields keep their defaults when the matching pointer is null, so
// a missing graphic leaves Class at rvgcBitmap and the sizes at 0.
struct Offered {
  bool HasPicture = false;
  bool HasGraphic = false;
  TRVGraphicClass Class = rvgcBitmap;
  int Width = 0, Height = 0;
  int DisplayWidth = 0, DisplayHeight = 0;
  std::string FileName;
};

// Result code of the whole read together with every offer, in the order the reader made them.
struct PictureRun {
  TRVRTFErrorCode Result = rtf_ec_OK;
  std::vector<Offered> Pictures;
};

// Reads rtf at 96 pixels per inch, so a goal of 1440 twips is 96 pixels. The handler answers
// inserted = true for every offer, so each offer counts as taken; basePath is the folder that
// linked picture names are joined to.
PictureRun Read(const std::string& rtf, const std::string& basePath = "") {
  PictureRun run;
  TRVRTFReader r;
  r.PixelsPerInch = 96;
  r.BasePath = basePath;
  r.OnNewPicture = [&](TRVRTFReader*, TRVRTFPicture* pic, const TRVGraphicRef& g, TRVRTFPosition,
                       const TRVRawByteString& fileName, bool& inserted) {
    Offered o;
    o.HasPicture = pic != nullptr;
    o.HasGraphic = g != nullptr;
    if (g) {
      o.Class = g->GraphicClass();
      o.Width = g->GetWidth();
      o.Height = g->GetHeight();
    }
    if (pic) {
      o.DisplayWidth = pic->DisplayWidth;
      o.DisplayHeight = pic->DisplayHeight;
    }
    o.FileName = fileName;
    run.Pictures.push_back(o);
    inserted = true;
  };
  TMemoryStream s(rtf);
  run.Result = r.ReadFromStream(s);
  return run;
}

// The space ends the last control word before the hex digits, e.g. Pict("\\jpegblip", "\x01") is
// {\rtf1 {\pict\jpegblip 01}}.
std::string Pict(const std::string& words, const std::string& data) {
  return "{\\rtf1 {\\pict" + words + " " + Hex(data) + "}}";
}

TEST(ReaderPictures, GraphicsAndDisplaySizes) {
  struct Case {
    const char* name;
    std::string rtf;
    bool hasGraphic;
    TRVGraphicClass cls;
    int width, height, displayWidth, displayHeight;
  };
  // Display sizes are set only when both goals are given: one goal leaves 0 x 0. With goals of 720
  // twips a metafile shows at 720 * 96 / 1440 = 48 px each way while its graphic keeps the 96 x 48
  // of its extents. The enhanced metafile's frame of 2540 x 1270 hundredths of a millimetre is one
  // inch by half an inch, 96 x 48 px.
  const std::vector<Case> cases = {
      // Goals: Round(tw * 96 / 1440), so 1500 tw is 100 px and 1000 tw 66.67 -> 67.
      {"JPEG with goals", Pict("\\jpegblip\\picwgoal1500\\pichgoal1000", Jpeg(5, 3)), true,
       rvgcJPEG, 5, 3, 100, 67},
      {"JPEG with one goal only", Pict("\\jpegblip\\picwgoal1500", Jpeg(5, 3)), true, rvgcJPEG, 5,
       3, 0, 0},
      {"bitmap after its file header", Pict("\\dibitmap0\\picw1\\pich1", Dib1x1()), true,
       rvgcBitmap, 1, 1, 0, 0},
      {"device bitmap", Pict("\\wbitmap0\\picw3\\pich2\\wbmbitspixel8", std::string(8, '\x01')),
       true, rvgcBitmap, 3, 2, 0, 0},
      // Anisotropic with extents: 2540 and 1270 hundredths of a mm are 96 and 48 px.
      {"Windows metafile, anisotropic", Pict("\\wmetafile8\\picw2540\\pich1270", Wmf()), true,
       rvgcMetafile, 96, 48, 96, 48},
      // Isotropic: 1000 / 2540 * 96 = 37.8 -> 38; 500 -> 18.9 -> 19.
      {"Windows metafile, isotropic", Pict("\\wmetafile7\\picw1000\\pich500", Wmf()), true,
       rvgcMetafile, 38, 19, 38, 19},
      // The goal replaces the metafile size.
      {"Windows metafile with goals",
       Pict("\\wmetafile8\\picw2540\\pich1270\\picwgoal720\\pichgoal720", Wmf()), true,
       rvgcMetafile, 96, 48, 48, 48},
      {"enhanced metafile", Pict("\\emfblip", Emf()), true, rvgcMetafile, 96, 48, 0, 0},
      {"PNG has no class", Pict("\\pngblip\\picwgoal1500\\pichgoal1500", "\x89PNG"), false,
       rvgcBitmap, 0, 0, 0, 0},
      {"Macintosh picture", Pict("\\macpict", std::string("\x00\x11", 2)), false, rvgcBitmap, 0, 0,
       0, 0},
  };
  // Each case must read without error and produce exactly one offer, always with a picture record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRun run = Read(c.rtf);
    ASSERT_EQ(run.Result, rtf_ec_OK);
    ASSERT_EQ(run.Pictures.size(), 1u);
    const Offered& o = run.Pictures[0];
    EXPECT_TRUE(o.HasPicture);
    EXPECT_EQ(o.HasGraphic, c.hasGraphic);
    // Class and pixel size exist only with a graphic; display sizes are compared in every case,
    // and cases without both goals expect 0.
    if (c.hasGraphic) {
      EXPECT_EQ(o.Class, c.cls);
      EXPECT_EQ(o.Width, c.width);
      EXPECT_EQ(o.Height, c.height);
    }
    EXPECT_EQ(o.DisplayWidth, c.displayWidth);
    EXPECT_EQ(o.DisplayHeight, c.displayHeight);
  }
}

// A \pict with no kind word is read as an enhanced metafile; the last case breaks a valid bitmap
// with non-hex bytes, and the hostile device bitmap states 2000000000 x 2000000000 pixels for two
// data bytes.
TEST(ReaderPictures, UndecodableDataIsOfferedWithoutAGraphic) {
  // The owner shows its placeholder for these; the document goes on.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"JPEG", Pict("\\jpegblip", "\x01\x02\x03")},
      {"default kind is an enhanced metafile", Pict("", "\x01\x02\x03\x04")},
      {"enhanced metafile", Pict("\\emfblip", std::string(100, '\x07'))},
      {"Windows metafile", Pict("\\wmetafile8\\picw100\\pich100", "\x01")},
      {"bitmap", Pict("\\dibitmap0", "\x28\x00")},
      {"device bitmap with too few bits", Pict("\\wbitmap0\\picw100\\pich100", "\x01\x02")},
      {"device bitmap of a hostile size",
       Pict("\\wbitmap0\\picw2000000000\\pich2000000000\\wbmbitspixel32", "\x01\x02")},
      {"a byte that is not a hex digit", "{\\rtf1 {\\pict\\dibitmap0 " + Hex(Dib1x1()) + "zz}}"},
  };
  // Undecodable data still reaches the handler once, with its picture record and a null graphic,
  // and the read still ends with rtf_ec_OK.
  for (const auto& [name, rtf] : cases) {
    SCOPED_TRACE(name);
    PictureRun run = Read(rtf);
    EXPECT_EQ(run.Result, rtf_ec_OK);
    ASSERT_EQ(run.Pictures.size(), 1u);
    EXPECT_TRUE(run.Pictures[0].HasPicture);
    EXPECT_FALSE(run.Pictures[0].HasGraphic);
  }
}

TEST(ReaderPictures, DataLayoutAndMissingData) {
  // Spaces between the digits are layout: the bitmap decodes.
  std::string spaced;
  // Appends a space after every hex digit, so "28" becomes "2 8 "; the reader must pair digits
  // across the spaces.
  for (char c : Hex(Dib1x1())) (spaced += c) += ' ';
  PictureRun run = Read("{\\rtf1 {\\pict\\dibitmap0 " + spaced + "}}");
  ASSERT_EQ(run.Result, rtf_ec_OK);
  ASSERT_EQ(run.Pictures.size(), 1u);
  EXPECT_TRUE(run.Pictures[0].HasGraphic);
  EXPECT_EQ(run.Pictures[0].Width, 1);
  // A picture without data shows nothing.
  for (const char* rtf : {"{\\rtf1 {\\pict\\jpegblip }}", "{\\rtf1 {\\pict\\dibitmap0}}",
                          "{\\rtf1 {\\pict\\wmetafile8\\picw10\\pich10 \t}}"}) {
    SCOPED_TRACE(rtf);
    // Each \pict group here has data that is empty or only white space: no offer reaches the
    // handler at all, unlike undecodable data, which is offered without a graphic.
    run = Read(rtf);
    EXPECT_EQ(run.Result, rtf_ec_OK);
    EXPECT_TRUE(run.Pictures.empty());
  }
}

TEST(ReaderPictures, LinkedPictureFiles) {
  // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array, and
  // it creates a new folder for this test alone.
  char tmpl[] = "/tmp/rv_linked_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  {
    TBitmap b;
    b.SetSize(3, 2);
    std::ofstream(dir / "pic.bmp", std::ios::binary) << b.SaveToBytes();
    std::ofstream(dir / "a b.jpg", std::ios::binary) << Jpeg(4, 4);
  }
  // The base path ends with a slash, so the file name reported for pic.bmp is exactly base +
  // "pic.bmp".
  const std::string base = dir.string() + "/";
  // A readable file replaces the field result's picture.
  PictureRun run = Read(
      "{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"pic.bmp\" \\\\* MERGEFORMAT}"
      "{\\fldrslt{\\pict\\macpict 00}}}}",
      base);
  ASSERT_EQ(run.Result, rtf_ec_OK);
  ASSERT_EQ(run.Pictures.size(), 1u);
  // The linked file's graphic is offered without a picture record, and the field result's \macpict
  // is not offered at all: one offer in total.
  EXPECT_FALSE(run.Pictures[0].HasPicture);
  EXPECT_EQ(run.Pictures[0].Class, rvgcBitmap);
  EXPECT_EQ(run.Pictures[0].Width, 3);
  EXPECT_EQ(run.Pictures[0].FileName, base + "pic.bmp");
  // A percent-encoded name is decoded when the name as written is not readable.
  run = Read("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"a%20b.jpg\"}{\\fldrslt x}}}", base);
  ASSERT_EQ(run.Pictures.size(), 1u);
  EXPECT_EQ(run.Pictures[0].Class, rvgcJPEG);
  // A missing file leaves the result's picture.
  run = Read(
      "{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"none.bmp\"}"
      "{\\fldrslt{\\pict\\macpict 00}}}}",
      base);
  // The import fails, so the \macpict in the field result is the one offer, with its picture
  // record.
  ASSERT_EQ(run.Pictures.size(), 1u);
  EXPECT_TRUE(run.Pictures[0].HasPicture);
  // A pipe with a picture name neither blocks nor counts.
  ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
  run = Read("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"pipe.bmp\"}{\\fldrslt x}}}", base);
  EXPECT_EQ(run.Result, rtf_ec_OK);
  EXPECT_TRUE(run.Pictures.empty());
  fs::remove_all(dir);
}

// The reader reads a linked picture only from the folder it works in or below it: an
// absolute name or one that climbs out with "..", written plainly or percent-encoded, is
// a missing picture.
TEST(ReaderPictures, LinkedPictureOnlyFromInsideTheFolder) {
  char tmpl[] = "/tmp/rv_linked_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  fs::create_directories(dir / "work" / "sub");
  {
    TBitmap b;
    b.SetSize(2, 2);
    for (const fs::path& p :
         {dir / "outside.bmp", dir / "work" / "in.bmp", dir / "work" / "sub" / "deep.bmp"})
      std::ofstream(p, std::ios::binary) << b.SaveToBytes();
  }
  // The working folder is process-wide, so it is saved here and restored after the cases, before
  // the folder is removed.
  const fs::path before = fs::current_path();
  // Read gets no base path here, so relative names such as "in.bmp" are resolved against this
  // working folder, dir/work.
  fs::current_path(dir / "work");
  const std::string outside = (dir / "outside.bmp").string();
  struct Case {
    const char* name;
    std::string file;
    bool read;
  };
  // The percent-encoded absolute case swaps the leading "/" of the real path for "%2F";
  // "sub/../../outside.bmp" climbs out only after first going down, and it is still refused.
  const Case cases[] = {
      {"a file of the folder", "in.bmp", true},
      {"a file below it", "sub/deep.bmp", true},
      {"a file below it, percent-encoded", "sub%2Fdeep.bmp", true},
      {"absolute path", outside, false},
      {"absolute path, percent-encoded", "%2F" + outside.substr(1), false},
      {"parent folder", "../outside.bmp", false},
      {"parent folder after a subfolder", "sub/../../outside.bmp", false},
      {"parent folder, percent-encoded", "%2E%2E/outside.bmp", false},
      {"parent folder with percent-encoded slash", "..%2Foutside.bmp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRun run =
        Read("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"" + c.file + "\"}{\\fldrslt x}}}");
    EXPECT_EQ(run.Result, rtf_ec_OK);
    // A name that is read gives exactly one offer; a refused one gives none, since the field
    // result is plain text with no picture.
    EXPECT_EQ(run.Pictures.size(), c.read ? 1u : 0u);
  }
  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace
