// The document host a conversion drives: a style sheet and a host configured as the
// filter uses them, made afresh for every conversion.
#pragma once

#include <memory>
#include <string>

#include "platform/ByteSink.h"
#include "platform/ByteSource.h"

class TRVStyle;
class TRichDoc;

// Top-level items from which a page is written by two threads: below, the second
// thread's start costs more than it saves.
constexpr int kSecondWriterMinItems = 4096;

// One conversion's style sheet and host. The host refers to the style sheet, so it is
// declared last and goes first.
struct TDocumentHost {
  TDocumentHost();
  ~TDocumentHost();
  std::unique_ptr<TRVStyle> Style;
  std::unique_ptr<TRichDoc> RichDoc;
};

// Creates and configures a style sheet and host. Catches every failure of its own: a
// host that could not be made is null and fails at its first use.
std::unique_ptr<TDocumentHost> CreateDocumentHost();
// Clears the host and loads the RTF text read from Source. False when the load fails;
// raises when there is no host.
bool LoadDocument(TDocumentHost* Host, TRVByteSource& Source);
// Whether saving the loaded document's page may save picture files, and so may fail on
// the way (see TCustomRVData::HTMLMaySaveFiles); true when there is no host. The next
// save of the page is told a page without files (TRVHTMLSecondWriter::SavesNoFiles).
bool PageMaySaveFiles(TDocumentHost* Host);
// Saves the loaded document's page into htmlStream (flushed at the end), with the
// pictures in Folder ("" or "." for the current directory). Raises when there is no
// host or the page could not be written whole.
void SaveDocument(TDocumentHost* Host, TRVOutputStream& htmlStream, const std::string& Folder);
