// List styles: a bulleted or numbered list with one level description per nesting level.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/RVStyleBase.h"
#include "platform/ByteSink.h"
#include "platform/MemoryStream.h"
#include "platform/RVTypes.h"

// Images for image-list markers; only referred to, never created by the converter.
struct TCustomImageList;
// A picture of the platform's graphics (bitmap, metafile, icon, JPEG).
class TGraphic;

enum TRVListType : uint8_t {
  rvlstBullet,     // a character from FormatString in the level's font
  rvlstPicture,    // the level's Picture
  rvlstImageList,  // image ImageIndex of ImageList
  rvlstDecimal,    // the five numbered kinds
  rvlstLowerAlpha,
  rvlstUpperAlpha,
  rvlstLowerRoman,
  rvlstUpperRoman,
  rvlstImageListCounter,  // an image chosen by the counter
  rvlstUnicodeBullet      // a character from FormatStringW
};

enum TRVMarkerAlignment : uint8_t { rvmaLeft, rvmaRight, rvmaCenter };

enum TRVListLevelOption : uint8_t { rvloContinuous, rvloLevelReset, rvloLegalStyleNumbering };
using TRVListLevelOptions = TRVSet<TRVListLevelOption>;

// Font of a list marker: the platform font's defaults except face "Arial" and 8 points.
class TRVMarkerFont {
 public:
  std::string Name = "Arial";
  int Size = 8;  // points
  TColor Color = clWindowText;
  uint8_t Charset = 1;  // default character set
  TFontStyles Style;

  // Size 8, window-text colour, default character set, no style, face "Arial" in any case.
  bool IsDefault() const;
  // Same size, styles, colour and character set, and face names equal ignoring case.
  bool IsEqual(const TRVMarkerFont& Value) const;
};

class TRVListLevelCollection;

// One nesting level of a list style.
class TRVListLevel {
 public:
  explicit TRVListLevel(TRVListLevelCollection* Collection = nullptr) : FCollection(Collection) {}
  TRVListLevel(const TRVListLevel&) = delete;
  TRVListLevel& operator=(const TRVListLevel&) = delete;

  void Assign(const TRVListLevel& Source);
  // Type name, then LeftIndent/MarkerIndent/FirstIndent: "%s %d/%d/%d".
  std::string GetDisplayName() const;

  // The marker font, created with the defaults on first request.
  TRVMarkerFont& GetFont();
  // Copies Value, or frees the font when Value is null.
  void SetFont(const TRVMarkerFont* Value);
  // Whether the font object exists (reading it through GetFont creates it).
  bool HasFontObject() const { return FFont != nullptr; }

  // The marker picture of rvlstPicture levels; none until one is set.
  const std::shared_ptr<TGraphic>& GetPicture() const { return FPicture; }
  // Keeps a transparent copy of Graphic; none frees the level's picture.
  void SetPicture(const std::shared_ptr<TGraphic>& Graphic);
  bool HasPicture() const { return FPicture != nullptr; }

  bool UsesFont() const;
  // The marker is an image: the level's Picture, or one of an image list.
  bool HasImageMarker() const;
  bool HasNumbering() const;
  bool HasVariableWidth() const;
  bool IsSimpleEqual(const TRVListLevel& Value) const;
  // The opening and closing list tags of the level in a page (RVMarkerHTML.cpp).
  void HTMLOpenTag(TRVOutputStream& Stream, bool UseCSS) const;
  void HTMLCloseTag(TRVOutputStream& Stream, bool UseCSS) const;

  TRVListLevelCollection* GetCollection() const { return FCollection; }
  int GetIndex() const;

  TRVListType ListType = rvlstBullet;
  const TCustomImageList* ImageList = nullptr;
  int ImageIndex = 0;
  std::string FormatString = "\xB7";  // bullet, or the number format of numbered levels
  std::u16string FormatStringW;
  int LeftIndent = 0;    // indent of the item text
  int FirstIndent = 10;  // first line after the marker, relative to LeftIndent
  int MarkerIndent = 0;  // position of the marker
  TRVMarkerAlignment MarkerAlignment = rvmaLeft;
  TRVListLevelOptions Options{rvloContinuous, rvloLevelReset};
  int StartFrom = 1;

 private:
  TRVListLevelCollection* FCollection;
  std::unique_ptr<TRVMarkerFont> FFont;
  std::shared_ptr<TGraphic> FPicture;
};

// The levels of a list style; level i is nesting level i (0 the outermost).
class TRVListLevelCollection {
 public:
  TRVListLevelCollection() = default;
  TRVListLevelCollection(const TRVListLevelCollection&) = delete;
  TRVListLevelCollection& operator=(const TRVListLevelCollection&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TRVListLevel& Add();
  TRVListLevel& Insert(int Index);
  // The level at a valid index; raises ERichDocError for any other.
  TRVListLevel& GetItem(int Index) const;
  TRVListLevel& operator[](int Index) const { return GetItem(Index); }
  void Delete(int Index);
  void Clear() { FItems.clear(); }
  // Replaces the levels with copies of Source's, level by level.
  void Assign(const TRVListLevelCollection& Source);

 private:
  friend class TRVListLevel;
  std::vector<std::unique_ptr<TRVListLevel>> FItems;
};

// A list style: the class of the style sheet's list styles.
class TRVListInfo : public TCustomRVInfo {
 public:
  explicit TRVListInfo(TCustomRVInfos* Collection = nullptr);

  void Assign(const TCustomRVInfo& Source) override;

  bool HasNumbering() const;      // some level has numbering
  bool AllNumbered() const;       // every level has numbering (true without levels)
  bool HasVariableWidth() const;  // some level has variable width
  // Equal OneLevelPreview, level count, ListID (unless IgnoreID) and levels.
  bool IsSimpleEqual(const TRVListInfo& Value, bool IgnoreReferences, bool IgnoreID = true) const;

  // The identifier, drawn at random (never 0) on first request from the generator of
  // the style sheet's list styles (a fresh one for a style outside a collection).
  int GetListID();

  TRVListLevelCollection Levels;
  bool OneLevelPreview = false;
  int ListID = 0;
};

// The list styles of a style sheet. No invalid style: indexes must be valid.
class TRVListInfos : public TRVInfoCollection<TRVListInfo> {
 public:
  using TRVInfoCollection<TRVListInfo>::TRVInfoCollection;

  TRVListInfo& GetItem(int Index) const { return Items(Index); }
  TRVListInfo& operator[](int Index) const { return Items(Index); }
  // First style equal to Style (identifiers ignored); when none and AddIfNotFound, a
  // copy of Style is appended with Standard false. -1 when none is found or added.
  int FindSuchStyle(const TRVListInfo& Style, bool AddIfNotFound);

  // The source of list identifiers: one per style sheet, with a fixed seed, so a
  // conversion draws the same identifiers whatever runs beside it.
  std::mt19937 ListIDSource{kListIDSeed};
  static constexpr std::mt19937::result_type kListIDSeed = 0x52564C49;
};
