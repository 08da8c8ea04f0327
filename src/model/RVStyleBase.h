// The base of every style (text, paragraph, list) and the collection that owns styles.
// Items of a document refer to styles by their index in these collections.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RVError.h"
#include "platform/RVTypes.h"

class TRVStyle;
class TCustomRVInfos;

// Lower-casing of the system code page (1252): ASCII letters and the Latin-1 letters
// 0xC0..0xDE except 0xD7; used for font names, which compare without regard to case.
// The lower-case form of a byte of code page 1252 text, as RV_AnsiLowerCase makes it.
char RV_AnsiLowerChar(char C);
std::string RV_AnsiLowerCase(const std::string& S);
bool RV_AnsiSameText(const std::string& A, const std::string& B);

enum TRVBiDiMode : uint8_t { rvbdUnspecified, rvbdLeftToRight, rvbdRightToLeft };

// Common fields of all styles. A style knows the collection that owns it and its
// index there; a style made without a collection is free-standing (index -1).
class TCustomRVInfo {
 public:
  explicit TCustomRVInfo(TCustomRVInfos* Collection = nullptr) : FCollection(Collection) {}
  virtual ~TCustomRVInfo() = default;
  TCustomRVInfo(const TCustomRVInfo&) = delete;
  TCustomRVInfo& operator=(const TCustomRVInfo&) = delete;

  // Copies the four fields below; subclasses copy their own fields too.
  virtual void Assign(const TCustomRVInfo& Source);
  virtual std::string GetDisplayName() const { return StyleName; }

  TCustomRVInfos* GetCollection() const { return FCollection; }
  int GetIndex() const { return FIndex; }

  int BaseStyleNo = -1;  // style this one derives from; -1 none
  std::string StyleName;
  bool Standard = true;  // belongs to the fixed part of the style sheet
  int StyleTemplateId = -1;

 private:
  friend class TCustomRVInfos;
  TCustomRVInfos* FCollection;
  int FIndex = -1;
};

// An owning, ordered collection of styles that knows its style sheet.
class TCustomRVInfos {
 public:
  explicit TCustomRVInfos(TRVStyle* Owner) : FOwner(Owner) {}
  virtual ~TCustomRVInfos() = default;
  TCustomRVInfos(const TCustomRVInfos&) = delete;
  TCustomRVInfos& operator=(const TCustomRVInfos&) = delete;

  TRVStyle* GetOwner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Removes and frees one style; later styles move down by one.
  void Delete(int Index);
  void Clear();

 protected:
  TCustomRVInfo& AddItem(std::unique_ptr<TCustomRVInfo> Item);
  TCustomRVInfo& InsertItem(int Index, std::unique_ptr<TCustomRVInfo> Item);
  // The style at a valid index; raises ERichDocError for any other.
  TCustomRVInfo& ValidItem(int Index) const {
    if (!IsValidIndex(Index)) ThrowBadIndex();
    return *FItems[static_cast<size_t>(Index)];
  }
  bool IsValidIndex(int Index) const { return Index >= 0 && Index < Count(); }

 private:
  [[noreturn]] static void ThrowBadIndex();
  void Renumber(int From);
  TRVStyle* FOwner;
  std::vector<std::unique_ptr<TCustomRVInfo>> FItems;
};

// A collection whose styles are all of class T.
template <class T>
class TRVInfoCollection : public TCustomRVInfos {
 public:
  using TCustomRVInfos::TCustomRVInfos;

  // Appends a style with the initial values; its index is the count before the call.
  T& Add() { return static_cast<T&>(AddItem(std::make_unique<T>(this))); }
  T& Insert(int Index) { return static_cast<T&>(InsertItem(Index, std::make_unique<T>(this))); }
  // The style at a valid index; raises ERichDocError for any other.
  T& Items(int Index) const { return static_cast<T&>(ValidItem(Index)); }
  // Replaces the contents with copies of Source's styles, one by one through Assign.
  void Assign(const TRVInfoCollection& Source) {
    if (&Source == this) return;
    Clear();
    for (int i = 0; i < Source.Count(); i++) Add().Assign(Source.Items(i));
  }
};
