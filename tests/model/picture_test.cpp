// Picture items in a page: the img element and its attributes, the numbered JPEG files
// (skipping names that exist, never writing through links), JPEG pictures saved as they
// are, other pictures flattened onto the background, shared pictures saved once, and the
// style sheet's placeholder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "graphics/Graphics.h"
#include "html_writer_fixture.h"
#include "model/RVHTMLWriter.h"

using namespace html_writer_test;
namespace fs = std::filesystem;

namespace {

// Runs a test inside an empty scratch directory, the page's picture folder.
class PictureFiles : public testing::Test {
 protected:
  void SetUp() override {
    Old = fs::current_path();
    char tmpl[] = "/tmp/rv_pictures_XXXXXX";
    Dir = mkdtemp(tmpl);
    fs::current_path(Dir);
  }
  void TearDown() override {
    fs::current_path(Old);
    fs::remove_all(Dir);
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path Old, Dir;
};

std::shared_ptr<TBitmap> Bitmap(int w, int h, TColor color) {
  auto b = std::make_shared<TBitmap>();
  b->SetSize(w, h);
  b->Fill(color);
  return b;
}

TRVGraphicItemInfo* AddPicture(TCustomRVData* D, std::shared_ptr<TGraphic> g,
                               At Where = At::SameLine) {
  auto item = std::make_unique<TRVGraphicItemInfo>(D, std::move(g), rvvaBaseline);
  Place(*item, Where);
  TRVGraphicItemInfo* raw = item.get();
  D->AddItemAsIs("", std::move(item));
  return raw;
}

// The img element of the only picture of a page holding text and then the picture.
std::string ImgOf(Page& p) {
  const std::string body = p.Body();
  const size_t at = body.find("<img");
  if (at == std::string::npos) return body;
  return body.substr(at, body.find('>', at) + 1 - at);
}

TEST_F(PictureFiles, ImgAttributesInOrder) {
  struct Case {
    const char* name;
    void (*setup)(TRVGraphicItemInfo&);
    std::string img;
  };
  const Case cases[] = {
      {"natural size", [](TRVGraphicItemInfo&) {},
       "<img alt=\"\" hspace=1 vspace=1 src=\"1.jpg\">"},
      {"display size", [](TRVGraphicItemInfo& i) { i.ImageWidth = 96, i.ImageHeight = 48; },
       "<img width=96 height=48 alt=\"\" hspace=1 vspace=1 src=\"1.jpg\">"},
      // One dimension set: the other is the picture's own (the bitmap is 20 x 10).
      {"width only", [](TRVGraphicItemInfo& i) { i.ImageWidth = 96; },
       "<img width=96 height=10 alt=\"\" hspace=1 vspace=1 src=\"1.jpg\">"},
      {"middle", [](TRVGraphicItemInfo& i) { i.VAlign = rvvaMiddle; },
       "<img align=middle alt=\"\" hspace=1 vspace=1 src=\"1.jpg\">"},
      {"no spacing, alt text", [](TRVGraphicItemInfo& i) { i.Spacing = 0, i.Alt = "a<b"; },
       "<img alt=\"a&lt;b\" src=\"1.jpg\">"},
      {"hint with a quote", [](TRVGraphicItemInfo& i) { i.Hint = "say \"hi\""; },
       "<img alt=\"\" hspace=1 vspace=1 title=\"say 'hi'\" src=\"1.jpg\">"},
      // 50 percent of the height 10 is 5; an absolute shift is taken as it is.
      {"vertical shift", [](TRVGraphicItemInfo& i) { i.VShift = 50; },
       "<img alt=\"\" hspace=1 vspace=1 style=\"{vertical-align : 5}\" src=\"1.jpg\">"},
      {"absolute shift", [](TRVGraphicItemInfo& i) { i.VShift = -3, i.VShiftAbs = true; },
       "<img alt=\"\" hspace=1 vspace=1 style=\"{vertical-align : -3}\" src=\"1.jpg\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("1.jpg");
    Page p;
    AddText(p.D(), "x", 0);
    c.setup(*AddPicture(p.D(), Bitmap(20, 10, clRed)));
    EXPECT_EQ(ImgOf(p), c.img);
  }
}

TEST_F(PictureFiles, NumberedFilesSkipTakenNames) {
  {
    Page p;
    AddPicture(p.D(), Bitmap(2, 2, clRed), At::NewPara);
    AddPicture(p.D(), Bitmap(3, 1, clRed));
    const std::string body = p.Body();
    EXPECT_NE(body.find("src=\"1.jpg\""), std::string::npos);
    EXPECT_NE(body.find("src=\"2.jpg\""), std::string::npos);
  }
  // Each file is a decodable JPEG of its picture's size.
  int w = 0, h = 0;
  ASSERT_TRUE(RVJpegGetSize(Read("2.jpg"), w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  // A second save starts counting again, past the files that exist now; a link at a
  // free-looking name counts as taken and is not written through.
  ASSERT_EQ(symlink("target-outside", "3.jpg"), 0);
  Page p;
  AddPicture(p.D(), Bitmap(2, 2, clRed), At::NewPara);
  EXPECT_NE(p.Body().find("src=\"4.jpg\""), std::string::npos);
  EXPECT_FALSE(fs::exists("target-outside"));
  EXPECT_TRUE(fs::exists("4.jpg"));
  // With the override option a writable file is reused, a read-only one is not.
  fs::permissions("1.jpg", fs::perms::owner_read);
  Page q;
  AddPicture(q.D(), Bitmap(2, 2, clRed), At::NewPara);
  EXPECT_NE(q.Save({rvsoInlineCSS, rvsoOverrideImages}).find("src=\"2.jpg\""), std::string::npos);
}

TEST_F(PictureFiles, JpegKeepsItsBytesOthersAreFlattened) {
  Page p;
  auto jpeg = std::make_shared<TJPEGImage>();
  const std::string bytes = Bitmap(5, 4, TColor{0xFF0000})->EncodeJPEG(50);
  jpeg->LoadFromBytes(bytes);
  int no = 0;
  EXPECT_EQ(p.D()->DoSavePicture(rvsfHTML, "", "", no, false, clNone, jpeg.get()), "1.jpg");
  EXPECT_EQ(Read("1.jpg"), bytes);
  // A metafile that draws nothing comes out as its background: yellow, or white for
  // no colour. Its frame of one inch is 96 x 96 pixels.
  std::string emf;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) emf += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  for (uint32_t v :
       {1u, 88u, 0u, 0u, 95u,   95u,  0u,   0u,   2540u, 2540u, 0x464D4520u, 0x10000u, 108u, 2u,
        1u, 0u,  0u, 0u, 1024u, 768u, 320u, 240u, 14u,   20u,   0u,          16u,      20u})
    put32(v);
  auto meta = std::make_shared<TMetafile>();
  meta->LoadFromBytes(emf);
  for (TColor back : {TColor{0x00FFFF}, clNone}) {
    const std::string name = p.D()->DoSavePicture(rvsfHTML, "", "", no, false, back, meta.get());
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(RVJpegDecode(Read(name), w, h, px));
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 96);
    const uint32_t want = back == clNone ? 0xFFFFFF : 0xFFFF00;
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((px[48 * 96 + 48] >> shift) & 0xFF),
                  static_cast<int>((want >> shift) & 0xFF), 8);
  }
  EXPECT_EQ(no, 3);
}

TEST_F(PictureFiles, SharedPicturesAreSavedOncePerImageAndColour) {
  Page p;
  TRVHTMLBullets bullets;
  auto g = Bitmap(4, 4, clRed);
  int no = 0;
  std::string a, b, c;
  RVSaveImageSharedImageInHTML(nullptr, 0, g.get(), a, p.D(), "", "", no, clWhite, {rvsoInlineCSS},
                               &bullets);
  RVSaveImageSharedImageInHTML(nullptr, 0, g.get(), b, p.D(), "", "", no, clWhite, {rvsoInlineCSS},
                               &bullets);
  RVSaveImageSharedImageInHTML(nullptr, 0, g.get(), c, p.D(), "", "", no, clBlack, {rvsoInlineCSS},
                               &bullets);
  EXPECT_EQ(a, "1.jpg");
  EXPECT_EQ(b, "1.jpg");
  EXPECT_EQ(c, "2.jpg");
  EXPECT_EQ(bullets.size(), 2u);
  EXPECT_FALSE(fs::exists("3.jpg"));
}

TEST_F(PictureFiles, PicturesInImagePrefixFolders) {
  fs::create_directory("img");
  Page p;
  int no = 0;
  auto g = Bitmap(1, 1, clRed);
  // The location joins the prefix's folder and the file's name; the file goes under
  // Path + prefix + number.
  EXPECT_EQ(p.D()->DoSavePicture(rvsfHTML, "img/pic", "", no, false, clNone, g.get()),
            "img/pic1.jpg");
  EXPECT_TRUE(fs::exists("img/pic1.jpg"));
}

TEST(PictureItems, PlaceholderAndGraphicQuestions) {
  TRVStyle style;
  const auto& bad = style.GetInvalidPicture();
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->GraphicClass(), rvgcBitmap);
  EXPECT_EQ(bad->GetWidth(), 32);
  EXPECT_EQ(bad.get(), style.GetInvalidPicture().get());  // made once
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(Bitmap(3, 3, clRed)->EncodeJPEG(90));
  style.SetInvalidPicture(jpeg);
  EXPECT_EQ(style.GetInvalidPicture()->GraphicClass(), rvgcJPEG);

  TRVGraphicItemInfo item(nullptr, Bitmap(7, 5, clRed), rvvaBaseline);
  EXPECT_EQ(item.GetImageWidth(nullptr), 7);
  EXPECT_TRUE(item.GetBoolValueEx(rvbpPrintToBMP, nullptr));
  EXPECT_TRUE(item.SetExtraIntProperty(rvepTransparent, 1));
  int32_t v = 0;
  EXPECT_TRUE(item.GetExtraIntProperty(rvepTransparent, v));
  EXPECT_EQ(v, 1);
  TRVGraphicItemInfo copy(nullptr);
  copy.Assign(item);
  ASSERT_TRUE(copy.Image);
  EXPECT_NE(copy.Image.get(), item.Image.get());
  EXPECT_EQ(copy.Image->GetWidth(), 7);

  auto meta = std::make_shared<TMetafile>();
  TRVGraphicItemInfo metaItem(nullptr, meta, rvvaBaseline);
  EXPECT_FALSE(metaItem.GetBoolValueEx(rvbpPrintToBMP, nullptr));
  EXPECT_FALSE(metaItem.SetExtraIntProperty(rvepTransparent, 1));
}

}  // namespace
