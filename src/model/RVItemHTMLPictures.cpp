// Pictures in a page: picture items and image-list images become img elements naming
// picture files, saved as JPEG files numbered by the page's counter; images of lists are
// saved once per page.
#include <climits>
#include <string>

#include "graphics/Graphics.h"
#include "html/RVHTMLStream.h"
#include "html/RVHTMLText.h"
#include "model/CRVData.h"
#include "model/RVHTMLWriter.h"
#include "model/RVItem.h"
#include "model/RVStyle.h"

namespace {

// JPEG quality used when a picture that is not already JPEG data is encoded for a page.
constexpr int kJpegQuality = 90;

// Backslash, slash and colon all end a folder part, so both separator styles and a drive prefix
// such as "C:" split the same way.
bool IsPathSeparator(char C) {
  return C == '\\' || C == '/' || C == ':';
}

// The folder part of a name, up to and including its last separator.
std::string FolderPart(const std::string& Name) {
  // Scans back from the end to just past the last separator; with no separator i reaches 0 and the
  // folder part is empty. Example: "img\\pic" gives "img\\", "C:pic" gives "C:".
  size_t i = Name.size();
  while (i > 0 && !IsPathSeparator(Name[i - 1])) --i;
  return Name.substr(0, i);
}

// The remainder after FolderPart: "img\\pic3.jpg" gives "pic3.jpg", and a name ending in a
// separator gives "".
std::string NamePart(const std::string& Name) {
  return Name.substr(FolderPart(Name).size());
}

// A file name relative to the page's folder: the folder is dropped when the name is
// inside it.
std::string RelativeToPath(const std::string& FileName, const std::string& Path) {
  // A plain byte prefix comparison: case and separator style must match exactly, and an empty Path
  // leaves the name untouched.
  if (!Path.empty() && FileName.compare(0, Path.size(), Path) == 0)
    return FileName.substr(Path.size());
  return FileName;
}

// Joins attributes with single spaces and encloses the list in single spaces; an empty
// list is a single space.
std::string EncloseAttributes(const std::string& Joined) {
  // Callers place the result between "<img" and "src=", so the attribute list is separated from
  // both by one space.
  return Joined.empty() ? " " : " " + Joined + " ";
}

// Empty attributes are skipped, and a space goes in only between two non-empty entries, so no
// doubled spaces appear.
void AddAttribute(std::string& List, const std::string& Attribute) {
  if (Attribute.empty()) return;
  if (!List.empty()) List += ' ';
  List += Attribute;
}

// Border and size attributes of image-list pictures.
std::string GetExtraIMGStr(TRVSaveOptions Options, int Width, int Height, bool NoHTMLImageSize) {
  // The leading and trailing spaces let the result sit directly between "<img" and the next
  // attribute. Example: with both options and a 16x16 list, " border=0 width=16 height=16 ", with
  // values as RV_HTMLGetIntAttrVal formats them.
  std::string S = Options.Has(rvsoNoHypertextImageBorders)
                      ? " border=" + RV_HTMLGetIntAttrVal(0, Options) + " "
                      : " ";
  // NoHTMLImageSize suppresses the size attributes even when the save options ask for sizes.
  if (Options.Has(rvsoImageSizes) && !NoHTMLImageSize)
    S += "width=" + RV_HTMLGetIntAttrVal(Width, Options) +
         " height=" + RV_HTMLGetIntAttrVal(Height, Options) + " ";
  return S;
}

}  // namespace

// ---- Picture files ---------------------------------------------------------------------------

std::string TCustomRVData::GetNextFileName(const std::string& ImagesPrefix, const std::string& Path,
                                           const std::string& Ext, int& ImageSaveNo,
                                           bool OverrideFiles) {
  // An ImagesPrefix containing a colon is used as it stands; any other prefix is placed under the
  // page's Path.
  const std::string Base =
      ImagesPrefix.find(':') != std::string::npos ? ImagesPrefix : Path + ImagesPrefix;
  // Tries numbers after ImageSaveNo until a name is free or may be overwritten; the counter is
  // passed by reference, so the page's next picture continues from it. Example: prefix "img",
  // counter 2, "img3.jpg" exists read-only with overwriting on, so "img4.jpg" is tried next.
  for (;;) {
    // Checked before incrementing, so the counter never wraps past INT_MAX; running out of numbers
    // raises ERichDocError.
    if (ImageSaveNo >= INT_MAX) throw ERichDocError("No free name for a picture file");
    ++ImageSaveNo;
    std::string Name = Base + std::to_string(ImageSaveNo) + Ext;
    if (!PlatformFileExists(Name)) return Name;
    // An existing file is reused only when overwriting is allowed and the file is not read-only.
    if (OverrideFiles && !PlatformFileIsReadOnly(Name)) return Name;
  }
}

// Returns the location written into the page, not the disk path: the folder part of ImagesPrefix
// plus the new file's name. A null Graphic writes nothing and returns an empty location.
std::string TCustomRVData::SavePicture(TRVSaveFormat SaveFormat, const std::string& ImagesPrefix,
                                       const std::string& Path, int& ImageSaveNo,
                                       bool OverrideFiles, TColor CurrentFileColor,
                                       TGraphic* Graphic) {
  if (!Graphic) return {};
  // Only HTML gets JPEG files; any other format is written as bitmap data with a .bmp name.
  const std::string Ext = SaveFormat == rvsfHTML ? ".jpg" : ".bmp";
  const std::string FileName = GetNextFileName(ImagesPrefix, Path, Ext, ImageSaveNo, OverrideFiles);
  std::string Location = FolderPart(ImagesPrefix);
  // Example: prefix "pics\\img" and file "D:\\site\\pics\\img4.jpg" give "pics\\img4.jpg"; a
  // prefix without a folder gives the bare file name.
  if (!Location.empty() && !IsPathSeparator(Location.back())) Location += '\\';
  Location += NamePart(FileName);

  std::string Bytes;
  // JPEG pictures saved for HTML keep their own bytes instead of being decoded and encoded again.
  if (SaveFormat == rvsfHTML && Graphic->GraphicClass() == rvgcJPEG) {
    Bytes = Graphic->SaveToBytes();  // the picture's own JPEG data
  } else {
    std::shared_ptr<TBitmap> Flat;
    // A non-empty bitmap is encoded directly; any other graphic, or an empty bitmap, is first
    // drawn at its own size over CurrentFileColor.
    const TBitmap* Bitmap = dynamic_cast<const TBitmap*>(Graphic);
    if (!Bitmap || Bitmap->Empty()) {
      Flat =
          RVFlattenGraphic(*Graphic, CurrentFileColor, Graphic->GetWidth(), Graphic->GetHeight());
      // Flat owns the drawn bitmap, so the raw Bitmap pointer stays valid until the bytes are
      // produced.
      Bitmap = Flat.get();
    }
    Bytes = SaveFormat == rvsfHTML ? Bitmap->EncodeJPEG(kJpegQuality) : Bitmap->SaveToBytes();
  }
  // OverrideFiles is passed on because GetNextFileName may have chosen an existing file that is to
  // be replaced.
  PlatformWriteFile(FileName, Bytes, OverrideFiles);
  return Location;
}

// The root data's SaveImage2 gets the first chance to store the picture and may fill Location and
// clear DoDefault; only when DoDefault stays true does SavePicture write a numbered file.
std::string TCustomRVData::DoSavePicture(TRVSaveFormat SaveFormat, const std::string& ImagesPrefix,
                                         const std::string& Path, int& ImageSaveNo,
                                         bool OverrideFiles, TColor CurrentFileColor,
                                         TGraphic* Graphic) {
  std::string Location;
  bool DoDefault = true;
  GetAbsoluteRootData()->SaveImage2(Graphic, SaveFormat, Path, ImagesPrefix, ImageSaveNo, Location,
                                    DoDefault);
  if (DoDefault)
    Location = SavePicture(SaveFormat, ImagesPrefix, Path, ImageSaveNo, OverrideFiles,
                           CurrentFileColor, Graphic);
  return Location;
}

// Writes one file per distinct image in a page: Bullets records each saved list, index, graphic
// and background colour, and a matching later request gets the recorded location without writing.
// With null Bullets every call writes a new file.
void RVSaveImageSharedImageInHTML(TCustomImageList* ImageList, int ImageIndex, TGraphic* Graphic,
                                  std::string& Location, TCustomRVData* RVData,
                                  const std::string& Path, const std::string& ImagesPrefix,
                                  int& ImageSaveNo, TColor CurrentFileColor, TRVSaveOptions Options,
                                  TRVHTMLBullets* Bullets) {
  if (Bullets) {
    for (const auto& Info : *Bullets) {
      // The background colour is part of the key because flattening paints it into the file, so
      // the same image on two colours needs two files.
      if (Info->ImageList == ImageList && Info->ImageIndex == ImageIndex &&
          Info->Graphic == Graphic && Info->BackColor == CurrentFileColor) {
        Location = Info->FileName;
        return;
      }
    }
  }
  // Held here until DoSavePicture returns, since only a raw pointer is passed on.
  std::shared_ptr<TBitmap> Bitmap;
  if (Graphic) {
    Bitmap =
        RVFlattenGraphic(*Graphic, CurrentFileColor, Graphic->GetWidth(), Graphic->GetHeight());
  } else {
    // Image lists of this program hold no images: the image is its background.
    Bitmap = std::make_shared<TBitmap>();
    // A missing list or a zero cell size still gives a 1x1 bitmap, so a file can always be
    // written.
    const int W = ImageList ? ImageList->Width : 0, H = ImageList ? ImageList->Height : 0;
    Bitmap->SetSize(std::max(W, 1), std::max(H, 1));
    // clNone cannot be painted, so white is used when the page has no colour.
    Bitmap->Fill(CurrentFileColor == clNone ? clWhite : CurrentFileColor);
  }
  Location = RVData->DoSavePicture(rvsfHTML, ImagesPrefix, Path, ImageSaveNo,
                                   Options.Has(rvsoOverrideImages), CurrentFileColor, Bitmap.get());
  // The record keeps this converted path, so a cache hit returns exactly what the first call
  // returned.
  Location = RV_GetHTMLPath(Location, Options, RVData->GetDefaultCodePage());
  if (Bullets) {
    auto Info = std::make_unique<TRVHTMLBulletInfo>();
    Info->FileName = Location;
    Info->BackColor = CurrentFileColor;
    Info->ImageList = ImageList;
    Info->ImageIndex = ImageIndex;
    Info->Graphic = Graphic;
    Bullets->push_back(std::move(Info));
  }
}

// ---- Items -----------------------------------------------------------------------------------

void TRVGraphicItemInfo::SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                                    const TRVRawByteString& /*Text*/, const std::string& Path,
                                    const std::string& ImagesPrefix, int& ImageSaveNo,
                                    TColor CurrentFileColor, TRVSaveOptions SaveOptions,
                                    bool UseCSS, TRVHTMLBullets* /*Bullets*/) {
  if (!RVData) return;
  // With rvsoUseItemImageFileNames the page refers to the item's own picture file instead of a
  // numbered copy; an item without a file name still gets a copy.
  const bool UseFileName = SaveOptions.Has(rvsoUseItemImageFileNames) && !ImageFileName.empty();
  std::string Location = UseFileName ? RelativeToPath(ImageFileName, Path) : std::string();
  bool DoDefault = true;
  // HTMLSaveImage sees the proposed Location first and may replace it, clearing DoDefault to keep
  // its own value.
  RVData->GetAbsoluteRootData()->HTMLSaveImage(RVData, ItemNo, Path, CurrentFileColor, Location,
                                               DoDefault);
  if (DoDefault) {
    // Recomputed here, so a Location changed by a handler that left DoDefault true is not kept.
    if (UseFileName)
      Location = RelativeToPath(ImageFileName, Path);
    else
      Location =
          RVData->DoSavePicture(rvsfHTML, ImagesPrefix, Path, ImageSaveNo,
                                SaveOptions.Has(rvsoOverrideImages), CurrentFileColor, Image.get());
  }
  // An empty location, such as from an item without an Image, writes no img element.
  if (Location.empty()) return;

  const TRVStyle* Style = RVData->GetRVStyle();
  std::string Align;
  // Only middle alignment gives an align attribute, quoted for XHTML with CSS; baseline shifts go
  // through GetVShiftCSS below.
  if (VAlign == rvvaMiddle)
    Align = UseCSS && SaveOptions.Has(rvsoXHTML) ? " align=\"middle\"" : " align=middle";
  std::string List;
  if (SaveOptions.Has(rvsoNoHypertextImageBorders))
    AddAttribute(List, "border=" + RV_HTMLGetIntAttrVal(0, SaveOptions));
  // An explicit ImageWidth or ImageHeight forces the size attributes even without rvsoImageSizes,
  // so the page shows the item's set size.
  if ((SaveOptions.Has(rvsoImageSizes) && !NoHTMLImageSize) || ImageWidth > 0 || ImageHeight > 0)
    AddAttribute(List, "width=" + RV_HTMLGetIntAttrVal(GetImageWidth(Style), SaveOptions) +
                           " height=" + RV_HTMLGetIntAttrVal(GetImageHeight(Style), SaveOptions));
  // With CSS an alt attribute is written even when Alt is empty.
  if (!Alt.empty() || UseCSS)
    AddAttribute(List, "alt=\"" + RV_MakeHTMLAttrStr(Alt, RVData->GetDefaultCodePage()) + "\"");
  if (Spacing > 0)
    AddAttribute(List, "hspace=" + RV_HTMLGetIntAttrVal(Spacing, SaveOptions) +
                           " vspace=" + RV_HTMLGetIntAttrVal(Spacing, SaveOptions));
  AddAttribute(List, RV_GetHintStr(rvsfHTML, Hint, RVData->GetDefaultCodePage()));
  if (UseCSS) {
    const std::string VShiftCSS = GetVShiftCSS(Style);
    if (!VShiftCSS.empty()) AddAttribute(List, "style=\"{" + VShiftCSS + "}\"");
  }
  // Example: middle alignment and the border option only give "<img align=middle border=0
  // src=\"...\">", with the border value as RV_HTMLGetIntAttrVal formats it.
  RVWrite(Stream, "<img" + Align + EncloseAttributes(List) + "src=\"" +
                      RV_MakeHTMLAttrStr(
                          RV_GetHTMLPath(Location, SaveOptions, RVData->GetDefaultCodePage())) +
                      "\"" + RV_HTMLGetEndingSlash(SaveOptions) + ">");
}

// The same root hook as picture items, but the default goes through RVSaveImageSharedImageInHTML,
// so one image-list image used by many items is written once per page.
void TRVBulletItemInfo::SaveToHTML(TRVOutputStream& Stream, TCustomRVData* RVData, int ItemNo,
                                   const TRVRawByteString& /*Text*/, const std::string& Path,
                                   const std::string& ImagesPrefix, int& ImageSaveNo,
                                   TColor CurrentFileColor, TRVSaveOptions SaveOptions, bool UseCSS,
                                   TRVHTMLBullets* Bullets) {
  if (!RVData) return;
  std::string Location;
  bool DoDefault = true;
  RVData->GetAbsoluteRootData()->HTMLSaveImage(RVData, ItemNo, Path, CurrentFileColor, Location,
                                               DoDefault);
  // A null graphic makes the image come from ImageList and ImageIndex alone.
  if (DoDefault)
    RVSaveImageSharedImageInHTML(ImageList, ImageIndex, nullptr, Location, RVData, Path,
                                 ImagesPrefix, ImageSaveNo, CurrentFileColor, SaveOptions, Bullets);
  const TRVStyle* Style = RVData->GetRVStyle();
  std::string List;
  if (UseCSS) {
    const std::string VShiftCSS = GetVShiftCSS(Style);
    if (!VShiftCSS.empty()) AddAttribute(List, "style=\"{" + VShiftCSS + "}\"");
  }
  if (!Alt.empty() || UseCSS)
    AddAttribute(List, "alt=\"" + RV_MakeHTMLAttrStr(Alt, RVData->GetDefaultCodePage()) + "\"");
  AddAttribute(List, RV_GetHintStr(rvsfHTML, Hint, RVData->GetDefaultCodePage()));
  if (Spacing > 0)
    AddAttribute(List, "hspace=" + RV_HTMLGetIntAttrVal(Spacing, SaveOptions) +
                           " vspace=" + RV_HTMLGetIntAttrVal(Spacing, SaveOptions));
  // The size attributes use the list's cell size; without a list both are 0.
  const int W = ImageList ? ImageList->Width : 0, H = ImageList ? ImageList->Height : 0;
  // GetExtraIMGStr brings its own surrounding spaces; the other attributes are added only when
  // present, so no doubled spaces appear.
  RVWrite(Stream, "<img" + GetExtraIMGStr(SaveOptions, W, H, NoHTMLImageSize) +
                      (List.empty() ? std::string() : " " + List + " ") + "src=\"" +
                      RV_MakeHTMLAttrStr(Location) + "\"" + RV_HTMLGetEndingSlash(SaveOptions) +
                      ">");
}
