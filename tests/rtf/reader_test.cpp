// The reader as its owner sees it: RTF in, the transcript of events out.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/Limits.h"
#include "rtf/RVRTFLists.h"
#include "rtf/ReaderTranscript.h"

namespace {

// Tests TRVRTFReader from the owner's side: most cases feed an RTF string to Transcript, which
// turns each event into a line such as text NewPara "x" {b}, with character properties in braces,
// paragraph properties in brackets and the result code last, and compare the whole transcript.
// Case holds one such input, its expected transcript and an optional Setup that adjusts the
// default TReaderTranscriptOptions, and RunCases runs a list of them. Other tests build a
// TRVRTFReader directly with handlers that throw or record calls, or inspect the reader's tables
// and helper functions after a run. The last tests use RunLinked, whose handlers log import
// attempts and picture offers for INCLUDEPICTURE fields.
struct Case {
  const char* Name;
  std::string Rtf;
  std::string Expected;  // transcript lines, "result ..." last
  std::function<void(TReaderTranscriptOptions&)> Setup = nullptr;
};

// Every case starts from fresh default options, so one case's Setup never carries into the next; a
// mismatch also prints the input.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TReaderTranscriptOptions o;
    if (c.Setup) c.Setup(o);
    EXPECT_EQ(Transcript(c.Rtf, o), c.Expected) << "input: " << c.Rtf;
  }
}

auto Unicode = [](TReaderTranscriptOptions& o) { o.Unicode = true; };
// Shows paragraph properties in brackets and hides character properties, so paragraph cases print
// only the bracketed part.
auto Para = [](TReaderTranscriptOptions& o) {
  o.CharProps = false;
  o.ParaProps = true;
};

// ---- Frame: groups, scanning, input, error codes -------------------------------------

TEST(ReaderFrame, GroupsScanningAndInput) {
  RunCases({
      {"first run starts a paragraph", "{\\rtf1 Hello}",
       "text NewPara \"Hello\"\nresult rtf_ec_OK\n"},
      // The outermost brace fires OnEndParsing before the state's text is flushed.
      {"end of parsing", "{\\rtf1 Hello}", "endparsing\ntext NewPara \"Hello\"\nresult rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) { o.EndParsing = true; }},
      {"text without groups is delivered at the end", "Hello",
       "text NewPara \"Hello\"\nresult rtf_ec_OK\n"},
      {"wide text without groups is delivered at the end", "a\\u1087?",
       "text NewPara \"a\"\nutext Continue \"U+043F\"\nresult rtf_ec_OK\n", Unicode},
      {"wide text alone without groups", "\\u1087?\\u1088?",
       "utext NewPara \"U+043FU+0440\"\nresult rtf_ec_OK\n", Unicode},
      {"nothing after the outermost group is read", "{\\rtf1 x}}\\'zz{",
       "text NewPara \"x\"\nresult rtf_ec_OK\n"},
      {"empty body delivers nothing", "{\\rtf1 }", "result rtf_ec_OK\n"},
      {"space delimiter is consumed", "{\\b  x}", "text NewPara \" x\" {b}\nresult rtf_ec_OK\n"},
      {"other delimiters are read again", "{\\b;x}", "text NewPara \";x\" {b}\nresult rtf_ec_OK\n"},
      {"hex escape", "{\\'4F\\'4f}", "text NewPara \"OO\"\nresult rtf_ec_OK\n"},
      {"CR and LF are ignored", "{a\r\nb\n}", "text NewPara \"ab\"\nresult rtf_ec_OK\n"},
      {"backslash before a line end is a paragraph end", "{a\\\nb\\\rc}",
       "text NewPara \"a\"\ntext NewPara \"b\"\ntext NewPara \"c\"\nresult rtf_ec_OK\n"},
      {"bin0 still takes one byte", "{\\bin0 \\x}", "text NewPara \"\\x5Cx\"\nresult rtf_ec_OK\n"},
      {"bin bytes are raw, braces included", "{\\bin2 {}x}",
       "text NewPara \"{}x\"\nresult rtf_ec_OK\n"},
      {"LF inside bin data is a paragraph end", "{\\bin1 \nb}",
       "text NewPara \"\"\ntext NewPara \"b\"\nresult rtf_ec_OK\n"},
      {"bin in a skipped group", "{{\\*\\foo \\bin3 }}}x}y}",
       "text NewPara \"y\"\nresult rtf_ec_OK\n"},
      {"par cut by the end of input", "a\\par", "text NewPara \"ar\"\nresult rtf_ec_OK\n"},
      {"negative parameter", "{\\fs-24 x}", "text NewPara \"x\" {size=-12}\nresult rtf_ec_OK\n"},
      {"largest parameter", "{\\expndtw2147483647 x}",
       "text NewPara \"x\" {spacing=2147483647}\nresult rtf_ec_OK\n"},
      {"minus without digits is no parameter", "{\\fs28\\fs- x}",
       "text NewPara \"x\"\nresult rtf_ec_OK\n"},
      {"uc set in a group ends with it", "{{\\uc2}\\u8364 abc}",
       "utext NewPara \"U+20AC\"\ntext Continue \"bc\"\nresult rtf_ec_OK\n", Unicode},
      {"uc of a closed group no longer eats text", "{{\\uc2\\u916\\'c4\\'c4}abc \\u915?def}",
       "utext NewPara \"U+0394\"\ntext Continue \"abc \"\nutext Continue \"U+0393\"\n"
       "text Continue \"def\"\nresult rtf_ec_OK\n",
       Unicode},
      {"very long unknown word is ignored", "{a\\" + std::string(100000, 'q') + "1 b}",
       "text NewPara \"ab\"\nresult rtf_ec_OK\n"},
  });
}

// Control words and text runs read the same wherever the reader's 4096-byte input
// blocks end: inside the word, between the minus and the digits, at the delimiter.
TEST(ReaderFrame, ScanningAcrossInputBlocks) {
  // Pads of 4080 to 4100 slide "\fs-24 " over the 4096-byte boundary: the backslash sits at offset
  // pad + 1, so pad 4092 puts the minus at offset 4096, the first byte of the second block.
  // Half-points are halved, so \fs-24 reads as size -12.
  for (size_t pad = 4080; pad <= 4100; ++pad) {
    SCOPED_TRACE(pad);
    const std::string text(pad, 'a');
    EXPECT_EQ(Transcript("{" + text + "\\fs-24 x\\fs- y}", {}),
              "text NewPara \"" + text +
                  "\"\ntext Continue \"x\" {size=-12}\ntext Continue \"y\"\nresult rtf_ec_OK\n");
  }
}

// A control word ends at its first byte that is not a letter, its number at the first
// byte that is not a digit, wherever the word lies in an input block: near the block's
// start, in its middle and across its end. The bytes next to the letters and the digits
// by code ("@", "[", "`", "/", ":") and bytes from 0x80 end them; a word of 15, 16 or 17
// letters unknown to the table is dropped with its space.
TEST(ReaderFrame, WordAndNumberEndsWhereverTheyLie) {
  struct WordCase {
    const char* Word;   // after the text run, with its delimiter and what follows
    const char* Text;   // the run after the word
    const char* Props;  // that run's formatting
  };
  // The eleven-digit case shows that a leading zero does not push the parameter out of range; in
  // "\i0\b1x" the number ends at x, which stays text. Byte 0xE9 after \b ends the word and is read
  // again as text, shown as \xE9.
  const WordCase changes[] = {
      {"\\expndtw2147483647 x", "x", " {spacing=2147483647}"},
      {"\\expndtw02147483647 x", "x", " {spacing=2147483647}"},  // eleven digits
      {"\\expndtw-7x", "x", " {spacing=-7}"},
      {"\\fs30/", "/", " {size=15}"},
      {"\\fs30:", ":", " {size=15}"},
      {"\\b@", "@", " {b}"},
      {"\\b[", "[", " {b}"},
      {"\\b`", "`", " {b}"},
      {"\\b\xE9", "\\xE9", " {b}"},
      {"\\i0\\b1x", "x", " {b}"},
  };
  // The unknown word changes no formatting and delivers nothing, so each expected transcript is a
  // single run of the a's, x and z.
  const char* unknown[] = {"\\fsqqqqqqqqqqqqq x", "\\fsqqqqqqqqqqqqqq x", "\\fsqqqqqqqqqqqqqqq x"};
  std::vector<size_t> pads;
  for (size_t pad = 1; pad <= 40; ++pad) pads.push_back(pad);
  // Pads 1 to 40 keep the word near the start of the first block; pads 4050 to 4100 walk it across
  // the 4096-byte end.
  for (size_t pad = 4050; pad <= 4100; ++pad) pads.push_back(pad);
  // Text after the word, so that the block holds more than the word near its start.
  const std::string z(40, '.');
  for (size_t pad : pads) {
    SCOPED_TRACE(pad);
    const std::string a(pad, 'a');
    for (const WordCase& c : changes) {
      SCOPED_TRACE(c.Word);
      // The a's are flushed as the paragraph's first run when the formatting word changes the
      // character properties; c.Text and z follow together as one Continue run.
      EXPECT_EQ(Transcript("{" + a + c.Word + z + "}"),
                "text NewPara \"" + a + "\"\ntext Continue \"" + c.Text + z + "\"" + c.Props +
                    "\nresult rtf_ec_OK\n");
    }
    for (const char* word : unknown) {
      SCOPED_TRACE(word);
      EXPECT_EQ(Transcript("{" + a + word + z + "}"),
                "text NewPara \"" + a + "x" + z + "\"\nresult rtf_ec_OK\n");
    }
  }
}

// A text run ends at its first byte that is not plain text, wherever that byte lies:
// the run is taken up to it in blocks of bytes, then byte by byte (the last few).
TEST(ReaderFrame, TextRunsEndAtTheirFirstStopByte) {
  TReaderTranscriptOptions tabRuns;
  tabRuns.TabsAsSeparateText = true;
  const std::string b(24, 'b');  // enough after the stop byte for a whole block
  // Run lengths 1 to 40 move the stop byte through every position of the block-wise and byte-wise
  // scanning; an escape such as \'41 stays inside the run as "A".
  for (size_t length = 1; length <= 40; ++length) {
    SCOPED_TRACE(length);
    const std::string a(length, 'a');
    // Line ends are dropped; an escape and a tab stay in the run.
    EXPECT_EQ(Transcript("{" + a + "\r\n" + b + "\\'41c\t" + b + "}"),
              "text NewPara \"" + a + b + "Ac\\x09" + b + "\"\nresult rtf_ec_OK\n");
    // A group end, a zero byte and (as asked) a tab end the run.
    EXPECT_EQ(Transcript("{" + a + "{" + b + "}c}"),
              "text NewPara \"" + a + b + "\"\ntext Continue \"c\"\nresult rtf_ec_OK\n");
    // A zero byte ends the run whether or not tabs are separate runs, and the zero itself is not
    // delivered.
    for (const TReaderTranscriptOptions& o : {TReaderTranscriptOptions(), tabRuns})
      EXPECT_EQ(Transcript("{" + a + std::string(1, '\0') + b + "}", o),
                "text NewPara \"" + a + "\"\ntext Continue \"" + b + "\"\nresult rtf_ec_OK\n");
    // With TabsAsSeparateText the tab is a run of its own between the a's and the b's; in the
    // first check, without it, the tab stays inside the run.
    EXPECT_EQ(Transcript("{" + a + "\t" + b + "}", tabRuns),
              "text NewPara \"" + a + "\"\ntext Continue \"\\x09\"\ntext Continue \"" + b +
                  "\"\nresult rtf_ec_OK\n");
  }
}

// Ending right after a backslash gives rtf_ec_EndOfFile, but ending inside a word or after its
// minus gives rtf_ec_Exception. 2147483648 is one more than 2147483647, which reads fine in the
// frame cases. An unclosed document delivers no pending text and fires no OnEndParsing. The nested
// \pict case collects pictures.
TEST(ReaderFrame, ErrorCodes) {
  RunCases({
      {"closing brace with no group", "}", "result rtf_ec_StackUnderflow\n"},
      {"unclosed group; pending text is not delivered", "{\\rtf1 abc",
       "result rtf_ec_UnmatchedBrace\n"},
      {"unclosed group fires no OnEndParsing", "{\\rtf1 {abc}",
       "text NewPara \"abc\"\nresult rtf_ec_UnmatchedBrace\n",
       [](TReaderTranscriptOptions& o) { o.EndParsing = true; }},
      {"bad hex digit", "{\\'4g}", "result rtf_ec_InvalidHex\n"},
      {"bad upper-case hex digit", "{\\'4G}", "result rtf_ec_InvalidHex\n"},
      {"input ends after a backslash", "{a\\", "result rtf_ec_EndOfFile\n"},
      {"input ends inside a word", "{\\b", "result rtf_ec_Exception\n"},
      {"input ends after a minus sign", "{\\fs-", "result rtf_ec_Exception\n"},
      {"parameter too large", "{\\fs2147483648 x}", "result rtf_ec_Exception\n"},
      {"text in the font table before the first font", "{{\\fonttbl x;}}",
       "result rtf_ec_Exception\n"},
      {"text after indentation before the first font", "{{\\fonttbl  x;}}",
       "result rtf_ec_Exception\n"},
      {"malformed number in a symbol field",
       "{{\\field{\\*\\fldinst SYMBOL 1x3 \\\\f \"Symbol\" \\\\s 10}}}",
       "result rtf_ec_Exception\n"},
      {"malformed size in a symbol field",
       "{{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s ten}}}",
       "result rtf_ec_Exception\n"},
      {"picture inside a picture", "{{\\pict 00{\\pict 00}}}", "result rtf_ec_InvalidPicture\n",
       [](TReaderTranscriptOptions& o) { o.Pictures = true; }},
  });
}

// Exceptions thrown by handlers do not leave ReadFromStream: each block gives a fresh reader one
// throwing handler and an input that reaches it, and only the returned code differs.
TEST(ReaderFrame, FailuresRaisedByHandlers) {
  // Text and picture handlers: rtf_ec_Aborted.
  {
    TRVRTFReader r;
    r.OnNewText = [](TRVRTFReader*, const TRVRawByteString&, TRVRTFPosition) {
      throw std::runtime_error("text");
    };
    TMemoryStream s(std::string("{a}"));
    EXPECT_EQ(r.ReadFromStream(s), rtf_ec_Aborted);
  }
  {
    TRVRTFReader r;
    r.OnNewUnicodeText = [](TRVRTFReader*, const TRVUnicodeString&, TRVRTFPosition) {
      throw std::runtime_error("text");
    };
    TMemoryStream s(std::string("{\\u1087?}"));
    EXPECT_EQ(r.ReadFromStream(s), rtf_ec_Aborted);
  }
  {
    TRVRTFReader r;
    r.OnNewPicture = [](TRVRTFReader*, TRVRTFPicture*, const TRVGraphicRef&, TRVRTFPosition,
                        const TRVRawByteString&, bool&) { throw std::runtime_error("pict"); };
    TMemoryStream s(std::string("{{\\pict\\macpict 00}}"));
    EXPECT_EQ(r.ReadFromStream(s), rtf_ec_Aborted);
  }
  // Other handlers: rtf_ec_Exception.
  {
    TRVRTFReader r;
    r.OnUpdateMarker = [](TRVRTFReader*) { throw std::runtime_error("marker"); };
    TMemoryStream s(std::string("{a\\par b}"));
    EXPECT_EQ(r.ReadFromStream(s), rtf_ec_Exception);
  }
  {
    TRVRTFReader r;
    r.OnRequiredPageBreak = [](TRVRTFReader*) { throw std::runtime_error("page"); };
    TMemoryStream s(std::string("{a\\page b}"));
    EXPECT_EQ(r.ReadFromStream(s), rtf_ec_Exception);
  }
  {
    TRVRTFReader r;
    r.OnEndParsing = [](TRVRTFReader*) { throw std::runtime_error("end"); };
    TMemoryStream s(std::string("{a}"));
    EXPECT_EQ(r.ReadFromStream(s), rtf_ec_Exception);
  }
  {
    TRVRTFReader r;
    r.OnHeaderFooter = [](TRVRTFReader*, TRVRTFHeaderFooterType, bool, bool&) {
      throw std::runtime_error("hf");
    };
    TMemoryStream s(std::string("{{\\header h}}"));
    EXPECT_EQ(r.ReadFromStream(s), rtf_ec_Exception);
  }
}

TEST(ReaderFrame, ReadFromFileThatCannotBeOpened) {
  // The folder does not exist, so the open fails and ReadFromFile reports rtf_ec_FileOpenError
  // instead of throwing.
  TRVRTFReader r;
  EXPECT_EQ(r.ReadFromFile(RTF2HTML_BINARY_DIR "/no-such-dir/no-such-file.rtf"),
            rtf_ec_FileOpenError);
}

TEST(ReaderFrame, ReadsFromTheStreamPositionOn) {
  TReaderTranscript t;
  // Attach wires the transcript's handlers to its own Reader; calling ReadFromStream directly adds
  // no result line, so Lines holds only the text event.
  t.Attach(t.Reader);
  TMemoryStream s(std::string("junk{\\rtf1 x}"));
  // Position 4 skips "junk", so the read starts at the opening brace and the bytes before it are
  // never seen.
  s.SetPosition(4);
  EXPECT_EQ(t.Reader.ReadFromStream(s), rtf_ec_OK);
  ASSERT_EQ(t.Lines.size(), 1u);
  EXPECT_EQ(t.Lines[0], "text NewPara \"x\"");
}

TEST(ReaderFrame, DeepNestingUsesNoCallStack) {
  const size_t depth = kMaxGroupDepth;
  // kMaxGroupDepth nested groups are still allowed: this document reads normally, and the same
  // depth left open gives rtf_ec_UnmatchedBrace rather than an overflow.
  std::string rtf = std::string(depth, '{') + "\\b x" + std::string(depth, '}');
  EXPECT_EQ(Transcript(rtf), "text NewPara \"x\" {b}\nresult rtf_ec_OK\n");
  EXPECT_EQ(Transcript(std::string(depth, '{')), "result rtf_ec_UnmatchedBrace\n");
}

// One group more than the limit ends the parse at once with the stack-overflow code,
// whatever follows; groups that close again in between do not count.
TEST(ReaderFrame, GroupDepthIsBounded) {
  const std::string atLimit(kMaxGroupDepth, '{');
  // kMaxGroupDepth open braces plus one more reach one past the limit; the closing braces after it
  // do not rescue the parse.
  EXPECT_EQ(Transcript(atLimit + "{x" + std::string(kMaxGroupDepth + 1, '}')),
            "result rtf_ec_StackOverflow\n");
  // Four million open braces stop at the first group past the limit, so the end of input is never
  // reached and no rtf_ec_UnmatchedBrace is reported.
  EXPECT_EQ(Transcript(std::string(4'000'000, '{')), "result rtf_ec_StackOverflow\n");
  std::string reopened = "{\\rtf1 ";
  for (int i = 0; i < 3; i++)
    reopened += std::string(kMaxGroupDepth - 1, '{') + std::string(kMaxGroupDepth - 1, '}');
  EXPECT_EQ(Transcript(reopened + "y}"), "text NewPara \"y\"\nresult rtf_ec_OK\n");
}

// The state saved for a group shares tab stops, numbering text and section defaults with
// the current one until either changes them: changes inside a group still end with it.
TEST(ReaderFrame, SavedStatesKeepTheirOwnTabsAndMarkers) {
  // Trace: a sees 100 and 200, b only 100 since \tx200 ended with its group, c only 300 since
  // \pard in its group cleared the list, d 100 again. The marker x from the top-level \pn group
  // still shows for e and g, while y, set inside an extra group, shows for f alone.
  TReaderTranscriptOptions options;
  options.CharProps = false;
  // Describes each run by the tab positions and the marker suffix text in the paragraph state
  // current at delivery.
  options.DescribeText = [](TRVRTFReader& r) {
    const TRVRTFParaProperties& pp = r.RTFState.ParaProperties;
    std::string s = "tabs=";
    if (const TRVRTFTabList* tabs = pp.FindTabs())
      for (int i = 0; i < tabs->Count(); i++) s += std::to_string(tabs->Get(i).PositionTw) + ",";
    const TRVRTFMarkerProperties* m = pp.FindMarkerProps();
    return s + " marker=" + (m ? m->SuffixText : std::string("none"));
  };
  // Every run is delivered when its group closes, after the unfinished last tab is
  // dropped from the list it then sees.
  EXPECT_EQ(Transcript("{\\tx100{\\tx200 a}{b}{\\pard\\tx300 c}{d}"
                       "{\\pn\\pnlvlbody{\\pntxta x}}{e}{{\\pn\\pnlvlbody{\\pntxta y}}f}{g}}",
                       options),
            "text NewPara \"a\" tabs=100,200, marker=none\n"
            "text Continue \"b\" tabs=100, marker=none\n"
            "text Continue \"c\" tabs=300, marker=none\n"
            "text Continue \"d\" tabs=100, marker=none\n"
            "text Continue \"e\" tabs=100, marker=x\n"
            "text Continue \"f\" tabs=100, marker=y\n"
            "text Continue \"g\" tabs=100, marker=x\n"
            "result rtf_ec_OK\n");
}

TEST(ReaderFrame, ProgressOnlyForLargeInput) {
  // Stage and percent of each call, shared by both reads; the small read must leave it empty, so
  // it ends up holding only the big read's calls.
  std::vector<std::pair<int, int>> calls;  // stage, percent
  TRVRTFReader r;
  r.OnProgress = [&](TRVRTFReader*, TRVRTFProgressStage st, uint8_t pct) {
    calls.emplace_back(st, pct);
  };
  TMemoryStream small(std::string("{x}"));
  EXPECT_EQ(r.ReadFromStream(small), rtf_ec_OK);
  EXPECT_TRUE(calls.empty());

  // 24576 bytes are six 4096-byte blocks, and the running percents are the rounded shares k / 6
  // for k = 0 to 5: 1/6 of 100 is 16.67, so 17, then 33, 50, 67 and 83.
  std::string big = "{" + std::string(8192 * 3 - 2, 'a') + "}";  // 24576 bytes: 6 refills
  TMemoryStream s(big);
  EXPECT_EQ(r.ReadFromStream(s), rtf_ec_OK);
  std::vector<std::pair<int, int>> want = {
      {rvprtfprStarting, 0}, {rvprtfprRunning, 0},  {rvprtfprRunning, 17}, {rvprtfprRunning, 33},
      {rvprtfprRunning, 50}, {rvprtfprRunning, 67}, {rvprtfprRunning, 83}, {rvprtfprEnding, 0}};
  EXPECT_EQ(calls, want);
}

// ---- Control words ------------------------------------------------------------------

TEST(ReaderKeywords, TableHoldsEveryWordOnceInByteOrder) {
  // 349 rows in strictly increasing byte order, which also rules out duplicates, and FindKeyword
  // returns each row's own index.
  const auto& table = RVRTFKeywordTable();
  EXPECT_EQ(table.size(), 349u);
  for (size_t i = 1; i < table.size(); i++)
    EXPECT_LT(std::string(table[i - 1].ControlWord), std::string(table[i].ControlWord));
  for (size_t i = 0; i < table.size(); i++)
    EXPECT_EQ(FindKeyword(table[i].ControlWord), static_cast<int>(i));
  // Lookups match bytes exactly: a different case, a prefix of "par" and a word followed by a zero
  // byte all give -1.
  EXPECT_EQ(FindKeyword("B"), -1);
  EXPECT_EQ(FindKeyword("PAR"), -1);
  EXPECT_EQ(FindKeyword("pa"), -1);
  EXPECT_EQ(FindKeyword(std::string("b\0", 2)), -1);
  // Spot checks of rows.
  const TRVRTFsymbol& ulnone = table[static_cast<size_t>(FindKeyword("ulnone"))];
  EXPECT_TRUE(ulnone.ForceDefault);
  EXPECT_EQ(ulnone.Target, static_cast<uint32_t>(ipropUnderline));
  EXPECT_EQ(ulnone.Affects, rtf_af_CharProp);
  const TRVRTFsymbol& li = table[static_cast<size_t>(FindKeyword("li"))];
  EXPECT_EQ(li.Affects, rtf_af_ParaProp);
  const TRVRTFsymbol& bullet = table[static_cast<size_t>(FindKeyword("bullet"))];
  EXPECT_EQ(bullet.WordKind, rtf_kwd_Char);
  EXPECT_EQ(bullet.Target, 0x95u);
}

TEST(ReaderKeywords, Dispatch) {
  // \B and \PAR are not table words, so they are ignored without splitting the text. An unknown
  // word after \* skips its whole group; without \* only the word is ignored and its text is read.
  // Any non-zero \b parameter, such as \b2, turns bold on. \fs27 and \fs21 give sizes 14 and 10,
  // so halves go to the even neighbour. A \sect right after \par starts no new paragraph, and a
  // trailing \sect delivers nothing.
  RunCases({
      {"case matters", "{\\B x\\PAR y}", "text NewPara \"xy\"\nresult rtf_ec_OK\n"},
      {"unknown group after \\* is skipped, without \\* read", "{{\\*\\foo text}{\\foo more}}",
       "text NewPara \"more\"\nresult rtf_ec_OK\n"},
      {"\\* before a known word", "{{\\*\\fldinst X}y}",
       "text NewPara \"X\"\ntext Continue \"y\"\nresult rtf_ec_OK\n"},
      {"\\* only affects the next word", "{\\*\\b{\\foo x}}",
       "text NewPara \"x\" {b}\nresult rtf_ec_OK\n"},
      {"bold parameters", "{a\\b b\\b0 c\\b2 d\\b1 e}",
       "text NewPara \"a\"\ntext Continue \"b\" {b}\ntext Continue \"c\"\n"
       "text Continue \"d\" {b}\ntext Continue \"e\" {b}\nresult rtf_ec_OK\n"},
      {"forced defaults", "{\\qr\\ql5 x}", "text NewPara \"x\"\nresult rtf_ec_OK\n", Para},
      {"alignment", "{\\qc x}", "text NewPara \"x\" [al=center]\nresult rtf_ec_OK\n", Para},
      {"paragraph words do not split text", "{a\\li720 b}",
       "text NewPara \"ab\" [li=720]\nresult rtf_ec_OK\n", Para},
      {"font size default and rounding", "{\\fs28\\fs a\\fs25 b\\fs27 c\\fs21 d}",
       "text NewPara \"a\"\ntext Continue \"b\"\ntext Continue \"c\" {size=14}\n"
       "text Continue \"d\" {size=10}\n"
       "result rtf_ec_OK\n"},
      {"emdash as Unicode", "{a\\emdash b}",
       "text NewPara \"a\"\nutext Continue \"U+2014\"\ntext Continue \"b\"\nresult rtf_ec_OK\n",
       Unicode},
      {"emdash as 8-bit", "{a\\emdash b}", "text NewPara \"a\\x97b\"\nresult rtf_ec_OK\n"},
      {"character words", "{\\~\\bullet\\{\\}\\\\\\tab}",
       "text NewPara \"\\xA0\\x95{}\\x5C\\x09\"\nresult rtf_ec_OK\n"},
      {"optional hyphen and index words produce nothing; a non-breaking hyphen is a hyphen",
       "{a\\-b\\_c\\:d}", "text NewPara \"ab-cd\"\nresult rtf_ec_OK\n"},
      {"section break ends a paragraph, not an ended one", "{one\\sect two\\par\\sect three\\sect}",
       "text NewPara \"one\"\ntext NewPara \"two\"\ntext NewPara \"three\"\nresult rtf_ec_OK\n"},
      {"ul is the only underline word", "{\\uldb a\\ul b\\ulnone c}",
       "text NewPara \"a\"\ntext Continue \"b\" {u}\ntext Continue \"c\"\nresult rtf_ec_OK\n"},
      {"u alone is character 0 and skips one byte", "{a\\u xb}",
       "text NewPara \"a\"\ntext Continue \"b\"\nresult rtf_ec_OK\n", Unicode},
      {"sub, super, caps, scale, spacing, strike, italic",
       "{\\sub a\\super b\\nosupersub\\caps\\charscalex50\\expndtw20\\strike\\i c}",
       "text NewPara \"a\" {sub}\ntext Continue \"b\" {super}\n"
       "text Continue \"c\" {i s caps scale=50 spacing=20}\nresult rtf_ec_OK\n"},
  });
}

// ---- Properties ---------------------------------------------------------------------

const std::string kColors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

TEST(ReaderProperties, CharacterProperties) {
  // Colour entries read as 0xBBGGRR: red 255 is 0x0000FF and blue 255 is 0xFF0000. Indices past
  // the table and the automatic entry 0 give no colour. font= is the entry's position in the font
  // list, position 0 printed as nothing: \f1 names the first entry numbered 1, a missing number
  // falls back to \deff, and after a second table \f1 is position 0 while the missing \f0 falls
  // back to \deff7 at position 1.
  RunCases({
      {"colour references", "{" + kColors + "\\cf1 a\\cf2 b\\cf3 c\\cf9 d\\cf0 e}",
       "text NewPara \"a\" {color=0x0000FF}\ntext Continue \"b\" {color=0xFF0000}\n"
       "text Continue \"c\"\ntext Continue \"d\"\ntext Continue \"e\"\nresult rtf_ec_OK\n"},
      {"back colour of the automatic entry is none", "{" + kColors + "\\chcbpat1 a\\chcbpat0 b}",
       "text NewPara \"a\" {bg=0x0000FF}\ntext Continue \"b\"\nresult rtf_ec_OK\n"},
      {"fixed highlight colours", "{\\highlight6 a\\highlight16 b\\highlight0 c\\highlight17 d}",
       "text NewPara \"a\" {bg=0x0000FF}\ntext Continue \"b\" {bg=0xC0C0C0}\n"
       "text Continue \"c\"\ntext Continue \"d\"\nresult rtf_ec_OK\n"},
      {"highlight from the colour table", "{" + kColors + "\\highlight2 a}",
       "text NewPara \"a\" {bg=0xFF0000}\nresult rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) { o.Highlight = rtf_hl_ColorTable; }},
      {"highlight ignored", "{\\highlight2 a}", "text NewPara \"a\"\nresult rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) { o.Highlight = rtf_hl_Ignore; }},
      {"language follows no group", "{{\\lang1033 a}b}",
       "text NewPara \"a\" {lang=1033}\ntext Continue \"b\" {lang=1033}\nresult rtf_ec_OK\n"},
      {"bold follows groups", "{{\\b a}b}",
       "text NewPara \"a\" {b}\ntext Continue \"b\"\nresult rtf_ec_OK\n"},
      {"plain resets to the default font and language",
       "{\\deff1\\deflang1031{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f0\\b\\lang7 x\\plain y}",
       "text NewPara \"x\" {b lang=7}\ntext Continue \"y\" {font=1 lang=1031}\n"
       "result rtf_ec_OK\n"},
      {"font numbers missing from the table", "{\\deff1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f3 x}",
       "text NewPara \"x\" {font=1}\nresult rtf_ec_OK\n"},
      {"font numbers missing and no default", "{{\\fonttbl{\\f5 A;}{\\f1 B;}}\\f3 x\\f1 y}",
       "text NewPara \"x\"\ntext Continue \"y\" {font=1}\nresult rtf_ec_OK\n"},
      {"a repeated font number names its first font",
       "{{\\fonttbl{\\f0 Z;}{\\f1 A;}{\\f1 C;}}\\f1 x}",
       "text NewPara \"x\" {font=1}\nresult rtf_ec_OK\n"},
      {"a second font table replaces the first",
       "{\\deff7{\\fonttbl{\\f0 A;}{\\f1 B;}}{\\fonttbl{\\f1 D;}{\\f7 C;}}\\f1 x\\f0 y}",
       "text NewPara \"x\"\ntext Continue \"y\" {font=1}\nresult rtf_ec_OK\n"},
  });
}

TEST(ReaderProperties, HiddenText) {
  // Turning hidden on emits an empty hidden run before the hidden text, as NewPara at a paragraph
  // start; a second \v while already hidden only splits the run and adds no empty one.
  RunCases({
      {"hidden group at a paragraph start", "{a\\par {\\v hidden}b}",
       "text NewPara \"a\"\ntext NewPara \"\" {hidden}\ntext Continue \"hidden\" {hidden}\n"
       "text Continue \"b\"\nresult rtf_ec_OK\n"},
      {"hidden after text", "{a\\v b\\v0 c}",
       "text NewPara \"a\"\ntext Continue \"\" {hidden}\ntext Continue \"b\" {hidden}\n"
       "text Continue \"c\"\nresult rtf_ec_OK\n"},
      {"\\v when already hidden changes nothing", "{\\v a\\v b}",
       "text NewPara \"\" {hidden}\ntext Continue \"a\" {hidden}\ntext Continue \"b\" {hidden}\n"
       "result rtf_ec_OK\n"},
  });
}

TEST(ReaderProperties, ParagraphProperties) {
  // Border values print as type/width/colour/gap, as the \brdrw15, \brdrcf2 and \brsp40 case
  // shows. Shading is in hundredths of a percent: 5000 between white and black gives 255 * 0.5 =
  // 127.5, printed 0x7F7F7F, and 2500 with no background gives 191 = 255 * 0.75, 0xBFBFBF. \tqc
  // applies to 1440 only, so 2880 keeps the default alignment.
  RunCases({
      {"first border type wins", "{\\brdrb\\brdrs\\brdrdb x}",
       "text NewPara \"x\" [brdrb=1/0/0x000000/0]\nresult rtf_ec_OK\n", Para},
      {"border with width, colour and gap",
       "{" + kColors + "\\brdrb\\brdrs\\brdrw15\\brdrcf2\\brsp40 x}",
       "text NewPara \"x\" [brdrb=1/15/0xFF0000/40]\nresult rtf_ec_OK\n", Para},
      {"border words without a side address the left side", "{\\brdrs\\brdrw10 x}",
       "text NewPara \"x\" [brdrl=1/10/0x000000/0]\nresult rtf_ec_OK\n", Para},
      {"brdrnone cannot undo a type", "{\\brdrt\\brdrdot\\brdrnone x}",
       "text NewPara \"x\" [brdrt=5/0/0x000000/0]\nresult rtf_ec_OK\n", Para},
      {"tab alignment applies to the next tx", "{\\tqc\\tx1440\\tx2880 x}",
       "text NewPara \"x\" [tabs=1440c,2880]\nresult rtf_ec_OK\n", Para},
      {"list tabs are dropped", "{\\jclisttab\\tx360\\tx720 x}",
       "text NewPara \"x\" [tabs=720]\nresult rtf_ec_OK\n", Para},
      {"leaders",
       "{\\tldot\\tx100\\tlmdot\\tx200\\tlhyph\\tx300\\tlul\\tx400\\tlth\\tx500"
       "\\tleq\\tqdec\\tqr\\tx600 x}",
       "text NewPara \"x\" [tabs=100/1,200/2,300/3,400/4,500/4,600r/5]\nresult rtf_ec_OK\n", Para},
      {"shading blends background and pattern",
       "{{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue0;}"
       "\\cbpat1\\cfpat2\\shading5000 x}",
       "text NewPara \"x\" [bg=0x7F7F7F]\nresult rtf_ec_OK\n", Para},
      {"shading without background blends with white", "{\\shading2500 x}",
       "text NewPara \"x\" [bg=0xBFBFBF]\nresult rtf_ec_OK\n", Para},
      {"shading with the automatic colour uses its RGB value",
       "{{\\colortbl;}\\cfpat0\\shading10000 x}",
       "text NewPara \"x\" [bg=0x000000 pattern=auto]\nresult rtf_ec_OK\n", Para},
      {"paragraph colours do not turn automatic into none", "{{\\colortbl;}\\cbpat0 x}",
       "text NewPara \"x\" [bg=auto]\nresult rtf_ec_OK\n", Para},
      {"spacing, indents, keep", "{\\sb100\\sa200\\sl-300\\slmult0\\fi-100\\ri50\\keep\\keepn x}",
       "text NewPara \"x\" [ri=50 fi=-100 sb=100 sa=200 sl=-300 slmult=0 keep keepn]\n"
       "result rtf_ec_OK\n",
       Para},
      {"pard resets", "{\\qc\\li100\\tx100\\brdrb\\brdrs\\pard x}",
       "text NewPara \"x\"\nresult rtf_ec_OK\n", Para},
      {"paragraph properties follow groups", "{{\\qc a\\par}b}",
       "text NewPara \"a\" [al=center]\ntext NewPara \"b\"\nresult rtf_ec_OK\n", Para},
  });
}

TEST(ReaderProperties, SectionAndDocument) {
  // The outermost group's close restores the initial state, so read it during the text.
  TRVRTFDocProperties dp;
  TRVRTFSectionProperties sp;
  TReaderTranscript t;
  t.Options.DescribeText = [&](TRVRTFReader& r) {
    dp = r.RTFState.DocProperties;
    sp.Assign(r.RTFState.SectionProperties);
    sp.HeaderOffsetTw = r.RTFState.SectionProperties.HeaderOffsetTw;
    sp.FooterOffsetTw = r.RTFState.SectionProperties.FooterOffsetTw;
    return std::string();
  };
  EXPECT_EQ(
      t.Run("{\\paperw10000\\paperh20000\\margl1\\margr2\\margt3\\margb4\\pgnstart5\\facingp"
            "\\landscape\\cols2\\sbkodd\\pgnx10\\pgny20\\pgnlcrm{\\headery100\\footery200\\cols3}"
            "x}"),
      "text NewPara \"x\"\nresult rtf_ec_OK\n");
  EXPECT_EQ(dp.PaperWidthTw, 10000);
  EXPECT_EQ(dp.PaperHeightTw, 20000);
  EXPECT_EQ(dp.LeftMarginTw, 1);
  EXPECT_EQ(dp.RightMarginTw, 2);
  EXPECT_EQ(dp.TopMarginTw, 3);
  EXPECT_EQ(dp.BottomMarginTw, 4);
  EXPECT_EQ(dp.FirstPageNumber, 5);
  EXPECT_TRUE(dp.FacingPages);
  EXPECT_TRUE(dp.Landscape);
  EXPECT_EQ(sp.Columns, 2);  // restored with the group
  EXPECT_EQ(sp.BreakKind, rtf_sbk_Odd);
  EXPECT_EQ(sp.PageNumberLeftTw, 10);
  EXPECT_EQ(sp.PageNumberTopTw, 20);
  EXPECT_EQ(sp.NumberFormat, rtf_pg_LowerRoman);
  EXPECT_EQ(sp.HeaderOffsetTw, 100);  // not restored with the group
  EXPECT_EQ(sp.FooterOffsetTw, 200);
  // \sectd resets the section.
  EXPECT_EQ(Transcript("{\\cols2\\sectd x}"), "text NewPara \"x\"\nresult rtf_ec_OK\n");
}

// ---- Destinations -------------------------------------------------------------------

TEST(ReaderDestinations, FontTable) {
  {
    TReaderTranscript t;
    // A charset suffix is dropped only when it matches the entry's charset: "Arial Cyr" under 204
    // becomes "Arial", "Z Cyr" under charset 0 keeps it, and a name no longer than its suffix,
    // "Cyr", stays whole. \fcharset300 is replaced by another code and its name is kept.
    EXPECT_EQ(
        t.Run(
            "{{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial Cyr;}"
            "{\\f1\\froman\\fcharset238 Times New Roman CE;}"
            "{\\f2\\fcharset204 Cyr;}{\\f3\\fcharset300 X Cyr;}{\\f4\\fbidi\\fcharset161 Y GREEK;}"
            "{\\f5\\fcharset0 Z Cyr;}}}"),
        "result rtf_ec_OK\n");
    const TRVRTFFontList& fl = t.Reader.FontList;
    ASSERT_EQ(fl.Count(), 6);
    EXPECT_EQ(fl.Get(0)->FaceName, "Arial");
    EXPECT_EQ(fl.Get(0)->FontFamily, rtf_ff_Swiss);
    EXPECT_EQ(fl.Get(0)->CharsetCode, 204);
    EXPECT_EQ(fl.Get(1)->FaceName, "Times New Roman");
    EXPECT_EQ(fl.Get(1)->FontFamily, rtf_ff_Roman);
    EXPECT_EQ(fl.Get(2)->FaceName, "Cyr");  // not longer than the suffix
    EXPECT_EQ(fl.Get(3)->CharsetCode, 77);  // out of range
    EXPECT_EQ(fl.Get(3)->FaceName, "X Cyr");
    EXPECT_EQ(fl.Get(4)->FaceName, "Y");
    EXPECT_EQ(fl.Get(4)->FontFamily, rtf_ff_BiDi);
    EXPECT_EQ(fl.Get(5)->FaceName, "Z Cyr");
  }
  {
    TReaderTranscript t;
    t.Options.Unicode = true;
    t.Run("{{\\fonttbl{\\f0 A;} {\\f1 Caf\\u233?\\emdash;}}}");
    const TRVRTFFontList& fl = t.Reader.FontList;
    ASSERT_EQ(fl.Count(), 2);
    EXPECT_EQ(fl.Get(0)->FaceName, "A ");
    EXPECT_EQ(fl.Get(0)->CharsetCode, 1);
    EXPECT_EQ(fl.Get(1)->FaceName, "Caf\xE9\x97");
  }
  {
    // Indentation before the first entry, and a family word before the \f of its entry.
    TReaderTranscript t;
    // A tab and spaces before the first entry, and \fswiss ahead of \f0 inside its entry, are
    // accepted without an error.
    EXPECT_EQ(t.Run("{{\\fonttbl \t {\\fswiss\\f0 Arial;}{\\froman\\f1\\fcharset204 Times;}}}"),
              "result rtf_ec_OK\n");
    const TRVRTFFontList& fl = t.Reader.FontList;
    ASSERT_EQ(fl.Count(), 2);
    EXPECT_EQ(fl.Get(0)->FaceName, "Arial");
    EXPECT_EQ(fl.Get(1)->FaceName, "Times");
    EXPECT_EQ(fl.Get(1)->CharsetCode, 204);
  }
}

TEST(ReaderDestinations, ColorTableAndStyleSheet) {
  TReaderTranscript t;
  // \sbasedon0 in the first entry names style 0, which is defined only later, so it stays null,
  // while the character style's \sbasedon1 finds Heading read before it; Heading's \snext1 names
  // itself.
  EXPECT_EQ(t.Run("{" + kColors +
                  "{\\stylesheet{\\s1\\sbasedon0\\snext1\\qc\\b Heading;}{\\s0 Normal;}"
                  "{\\*\\cs2\\additive\\sbasedon1 Char;}}x}"),
            "text NewPara \"x\"\nresult rtf_ec_OK\n");
  const TRVRTFColorList& ct = t.Reader.ColorTable;
  ASSERT_EQ(ct.Count(), 3);  // the entry after the last ";" is dropped at the end
  EXPECT_EQ(ct.Get(0), clWindowText);
  EXPECT_EQ(ct.Get(1), 0x0000FFu);
  EXPECT_EQ(ct.Get(2), 0xFF0000u);
  TRVRTFStyleSheet& ss = t.Reader.StyleSheet;
  ASSERT_EQ(ss.Count(), 3);
  EXPECT_EQ(ss.Get(0)->StyleName, "Heading");
  EXPECT_EQ(ss.Get(0)->StyleNumber, 1);
  EXPECT_EQ(ss.Get(0)->BasedOnEntry, nullptr);  // forward reference
  EXPECT_EQ(ss.Get(0)->NextEntry, ss.Get(0));
  // The entry's own formatting words are ignored.
  EXPECT_EQ(ss.Get(0)->ParaProperties.ParaAlignment, rtf_al_Left);
  EXPECT_FALSE(ss.Get(0)->CharProperties.FontStyles.Has(fsBold));
  EXPECT_EQ(ss.Get(1)->StyleName, "Normal");
  EXPECT_EQ(ss.Get(2)->StyleKind, rtf_sst_Char);
  EXPECT_EQ(ss.Get(2)->StyleNumber, 2);
  EXPECT_TRUE(ss.Get(2)->IsAdditive);
  EXPECT_EQ(ss.Get(2)->BasedOnEntry, ss.Get(0));
  EXPECT_EQ(ss.Get(2)->StyleName, "Char");

  TReaderTranscript t2;
  // \red300 is stored unclipped: 300 is 0x12C, which spills past the red byte, so the entry is the
  // plain number 300.
  t2.Run("{{\\colortbl\\red1\\green2\\blue3;\\red300;}x}");
  ASSERT_EQ(t2.Reader.ColorTable.Count(), 2);
  EXPECT_EQ(t2.Reader.ColorTable.Get(0), 0x030201u);
  EXPECT_EQ(t2.Reader.ColorTable.Get(1), 300u);  // values are not clipped
}

auto Instruction = [](TReaderTranscriptOptions& o) {
  // Prints the field instruction current when the run is delivered; outside a field it is empty.
  o.DescribeText = [](TRVRTFReader& r) { return "inst=\"" + r.RTFState.FieldInstruction + "\""; };
};

TEST(ReaderDestinations, Fields) {
  RunCases({
      {"hyperlink result is its own run while the instruction is set",
       "{a{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}b}",
       "text NewPara \"a\" inst=\"\"\ntext Continue \"link\" inst=\"HYPERLINK x\"\n"
       "text Continue \"b\" inst=\"\"\nresult rtf_ec_OK\n",
       Instruction},
      {"escaped characters reach the instruction as themselves",
       "{{\\field{\\*\\fldinst A\\\\B\\{\\'41}{\\fldrslt r}}}",
       "text NewPara \"r\" inst=\"A\\B{A\"\nresult rtf_ec_OK\n", Instruction},
      {"plain bytes directly in a field are ignored", "{{\\field junk{\\fldrslt r}}}",
       "text NewPara \"r\"\nresult rtf_ec_OK\n"},
      {"symbol field delivers its character in its own run, then the result",
       "{a{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt x}}}",
       "text NewPara \"a\"\ntext Continue \"\\xB7\" {size=10 fontname=Symbol}\n"
       "text Continue \"x\"\nresult rtf_ec_OK\n"},
      {"symbol field without a font switch", "{{\\field{\\*\\fldinst SYMBOL 65 \\\\s 10}}}",
       "result rtf_ec_OK\n"},
      {"unicode in an instruction becomes 8-bit text",
       "{{\\field{\\*\\fldinst HYPERLINK \\u1087?}{\\fldrslt x}}}",
       "text NewPara \"x\" inst=\"HYPERLINK ?\"\nresult rtf_ec_OK\n", Instruction},
  });
}

TEST(ReaderDestinations, FieldCommandValue) {
  struct V {
    std::string In, Value;
    int Position;
  };
  // Position is 1-based and lands two past the value's last byte, its closing quote if quoted: in
  // HYPERLINK "a b" \l the quote is byte 15, so 17. A switch such as \l before the value is
  // skipped, a leading space makes HYPERLINK itself the value, and no argument gives an empty
  // value at length + 1.
  for (const V& v : std::vector<V>{
           {"HYPERLINK \"a b\" \\l", "a b", 17},
           {"HYPERLINK \\l \"x\"", "x", 18},
           {"HYPERLINK http://x.y/ \\o \"tip\"", "http://x.y/", 23},
           {" HYPERLINK url", "HYPERLINK", 12},
           {"HYPERLINK", "", 10},
           {"X", "", 2},
           {"", "", 1},
           {"HYPERLINK \"unterminated", "unterminate", 25},
           {"HYPERLINK \"\"", "", 14},
       }) {
    SCOPED_TRACE(v.In);
    // Both outputs start with values the call must overwrite.
    int pos = -1;
    std::string value = "junk";
    TRVRTFReader::GetFieldCommandValueEx(v.In, pos, value);
    EXPECT_EQ(value, v.Value);
    EXPECT_EQ(pos, v.Position);
    EXPECT_EQ(TRVRTFReader::GetFieldCommandValue(v.In), v.Value);
  }
}

TEST(ReaderDestinations, HeadersFootersSkippedGroupsPageBreaks) {
  // Only \header is read when supported, and the pending "a" is not flushed first, so "ah" arrives
  // between the header's start and end events. Skipped destinations hide nested fields too, and an
  // object's \result text is read when no object handler is set. A picture group with no handler
  // delivers nothing, but its end still flushes "a" as a separate run.
  RunCases({
      {"header without a handler is skipped", "{a{\\header h}b}",
       "text NewPara \"ab\"\nresult rtf_ec_OK\n"},
      {"header with support is read as text", "{a{\\header h}b}",
       "header start Header\ntext NewPara \"ah\"\nheader end Header\ntext Continue \"b\"\n"
       "result rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) { o.HeaderSupported = true; }},
      {"header variants are always skipped", "{a{\\headerl h}{\\footerf f}b}",
       "text NewPara \"ab\"\nresult rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) { o.HeaderSupported = true; }},
      {"skipped destinations hide everything inside",
       "{a{\\info{\\title t}{\\field{\\fldrslt r}}}{\\*\\listtext 1.}b}",
       "text NewPara \"ab\"\nresult rtf_ec_OK\n"},
      {"page break", "{a\\page b}",
       "text NewPara \"a\"\npagebreak\ntext Continue \"b\"\nresult rtf_ec_OK\n"},
      {"page without a handler does nothing", "{a\\page b}",
       "text NewPara \"ab\"\nresult rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) { o.PageBreaks = false; }},
      {"objects without a handler are read as content", "{a{\\object\\objw100{\\result b}}}",
       "text NewPara \"ab\"\nresult rtf_ec_OK\n"},
      {"object data outside an object is skipped", "{a{\\objdata 0102}b}",
       "text NewPara \"ab\"\nresult rtf_ec_OK\n"},
      {"nonshppict without an inserted shape picture is read", "{a{\\nonshppict b}}",
       "text NewPara \"ab\"\nresult rtf_ec_OK\n"},
      {"picture without a handler is ignored; its end flushes the text",
       "{a{\\pict\\jpegblip zz}b}", "text NewPara \"a\"\ntext Continue \"b\"\nresult rtf_ec_OK\n"},
  });
}

// Adds a transcript line for each offered picture, with its kind, goals, byte count and shp flag.
auto Pictures = [](TReaderTranscriptOptions& o) { o.Pictures = true; };

TEST(ReaderDestinations, PicturesCollected) {
  // Hex digits pair across case and line ends: "ffD8FFe" holds seven digits, so three bytes, the
  // lone last digit adding none. \bin3 takes the three braces after its space as data. The
  // bitmap's 88 hex digits are 44 bytes, and bytes=58 counts 14 more ahead of them. When the
  // \shppict picture is refused, the \nonshppict one is offered too and x then starts a new
  // paragraph.
  RunCases({
      {"hex data and properties", "{a{\\pict\\macpict\\picwgoal100\\pichgoal50 ffD8\r\nFFe}b}",
       "text NewPara \"a\"\npicture Continue kind=3 goal=100x50 bytes=3 shp=0\n"
       "text Continue \"b\"\nresult rtf_ec_OK\n",
       Pictures},
      {"binary data", "{{\\pict\\pmmetafile\\bin3 }}}}}",
       "picture NewPara kind=4 goal=0x0 bytes=3 shp=0\nresult rtf_ec_OK\n", Pictures},
      {"device-independent bitmap leaves room for a header",
       "{{\\pict\\dibitmap0 2800000001000000010000000100180000000000040000000000000000000000000000"
       "00000000000000ff00}}",
       "picture NewPara kind=6 goal=0x0 bytes=58 shp=0\nresult rtf_ec_OK\n", Pictures},
      {"shape picture inserted skips the alternative",
       "{{\\*\\shppict{\\pict\\pngblip 00}}{\\nonshppict{\\pict\\pmmetafile 00}}x}",
       "picture NewPara kind=1 goal=0x0 bytes=1 shp=1\ntext Continue \"x\"\nresult rtf_ec_OK\n",
       Pictures},
      {"shape picture refused reads the alternative",
       "{{\\*\\shppict{\\pict\\pngblip 00}}{\\nonshppict{\\pict\\pmmetafile 00}}x}",
       "picture NewPara kind=1 goal=0x0 bytes=1 shp=1\n"
       "picture NewPara kind=4 goal=0x0 bytes=1 shp=0\ntext NewPara \"x\"\nresult rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) {
         o.Pictures = true;
         o.PictureInserted = false;
       }},
  });
}

// ---- Text output --------------------------------------------------------------------

TEST(ReaderText, RunsAndPositions) {
  // A \par at the very end yields no empty paragraph, but one at the start does. Formatting words
  // right after \par flush nothing, so "b" still opens its paragraph as NewPara. Hex escapes pass
  // as raw bytes, so \'e9 stays 0xE9.
  RunCases({
      {"paragraph end", "{a\\par b}", "text NewPara \"a\"\ntext NewPara \"b\"\nresult rtf_ec_OK\n"},
      {"line end", "{a\\line b}", "text NewPara \"a\"\ntext NewLine \"b\"\nresult rtf_ec_OK\n"},
      {"empty paragraph", "{a\\par\\par b}",
       "text NewPara \"a\"\ntext NewPara \"\"\ntext NewPara \"b\"\nresult rtf_ec_OK\n"},
      {"empty line", "{a\\line\\line b}",
       "text NewPara \"a\"\ntext NewLine \"\"\ntext NewLine \"b\"\nresult rtf_ec_OK\n"},
      {"formatting flush with nothing pending keeps the paragraph start", "{a\\par\\b\\i b}",
       "text NewPara \"a\"\ntext NewPara \"b\" {b i}\nresult rtf_ec_OK\n"},
      {"document starting with a paragraph end", "{\\par a}",
       "text NewPara \"\"\ntext NewPara \"a\"\nresult rtf_ec_OK\n"},
      {"trailing paragraph end", "{a\\par}", "text NewPara \"a\"\nresult rtf_ec_OK\n"},
      {"hex bytes are not converted", "{a\\'e9b}", "text NewPara \"a\\xE9b\"\nresult rtf_ec_OK\n"},
      {"tabs as separate runs", "{a\\tab b}",
       "text NewPara \"a\"\ntext Continue \"\\x09\"\ntext Continue \"b\"\nresult rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) { o.TabsAsSeparateText = true; }},
      {"tab at a paragraph start", "{\\tab b}",
       "text NewPara \"\\x09\"\ntext Continue \"b\"\nresult rtf_ec_OK\n",
       [](TReaderTranscriptOptions& o) { o.TabsAsSeparateText = true; }},
      {"tabs inside the text", "{a\\tab b}", "text NewPara \"a\\x09b\"\nresult rtf_ec_OK\n"},
  });
}

TEST(ReaderText, UnicodeAndFallback) {
  RunCases({
      {"\\u with a handler drops the fallback", "{\\uc1\\u8364?}",
       "utext NewPara \"U+20AC\"\nresult rtf_ec_OK\n", Unicode},
      {"\\u without a handler keeps the fallback", "{\\uc1\\u8364?}",
       "text NewPara \"?\"\nresult rtf_ec_OK\n"},
      {"fallback escapes are counted", "{\\uc2\\u8364\\'80\\'80x}",
       "utext NewPara \"U+20AC\"\ntext Continue \"x\"\nresult rtf_ec_OK\n", Unicode},
      {"a brace ends the fallback", "{\\uc2\\u8364{x}}",
       "utext NewPara \"U+20AC\"\ntext Continue \"x\"\nresult rtf_ec_OK\n", Unicode},
      {"character words count as fallback", "{\\u8364\\emdash\\u8364\\par x}",
       "utext NewPara \"U+20ACU+20AC\"\ntext Continue \"x\"\nresult rtf_ec_OK\n", Unicode},
      {"other words do not count", "{\\u8364\\b ?x}",
       "utext NewPara \"U+20AC\"\ntext Continue \"x\" {b}\nresult rtf_ec_OK\n", Unicode},
      {"negative parameter", "{\\u-3913?}", "utext NewPara \"U+F0B7\"\nresult rtf_ec_OK\n",
       Unicode},
      {"8-bit and wide runs alternate", "{abc\\uc1\\u1087?def}",
       "text NewPara \"abc\"\nutext Continue \"U+043F\"\ntext Continue \"def\"\n"
       "result rtf_ec_OK\n",
       Unicode},
      {"uc0 skips nothing", "{\\uc0\\u1087 x}",
       "utext NewPara \"U+043F\"\ntext Continue \"x\"\nresult rtf_ec_OK\n", Unicode},
      {"wide text at a paragraph end", "{\\u1087?\\par x}",
       "utext NewPara \"U+043F\"\ntext NewPara \"x\"\nresult rtf_ec_OK\n", Unicode},
  });
}

TEST(ReaderText, CodePages) {
  TRVRTFReader r;
  EXPECT_EQ(TRVRTFReader::AnsiToUnicode("", 1252), u"");
  // In 1252, byte 0x80 maps to U+20AC; in 1251, 0xC0 is U+0410.
  EXPECT_EQ(TRVRTFReader::AnsiToUnicode("a\x80\x01", 1252), u"a\u20AC\u263A");
  EXPECT_EQ(TRVRTFReader::AnsiToUnicode("\xC0", 1251), u"\u0410");
  // An unknown code page falls back to the default one.
  EXPECT_EQ(TRVRTFReader::AnsiToUnicode("\x80", 99999), u"\u20AC");
  r.CodePage = 1252;
  EXPECT_EQ(r.UnicodeToAnsi(u""), "");
  // A character the code page lacks, such as U+043F in 1252, becomes "?", and e followed by a
  // combining acute is joined into the single byte 0xE9.
  EXPECT_EQ(r.UnicodeToAnsi(u"\u00E9\u20AC\u043F"), "\xE9\x80?");
  EXPECT_EQ(r.UnicodeToAnsi(u"e\u0301"), "\xE9");
  r.CodePage = 1251;
  EXPECT_EQ(r.UnicodeToAnsi(u"\u043F"), "\xEF");
  // An unknown code page converts like 1252 here, so U+00E9 gives 0xE9.
  r.CodePage = 99999;
  EXPECT_EQ(r.UnicodeToAnsi(u"\u00E9"), "\xE9");

  // \ansicpg sets the code page used for Unicode text in other destinations.
  TReaderTranscript t;
  t.Options.Unicode = true;
  t.Options.DescribeText = [](TRVRTFReader& rd) {
    return "inst=\"" + rd.RTFState.FieldInstruction + "\"";
  };
  EXPECT_EQ(t.Run("{\\ansicpg1251{\\field{\\*\\fldinst X\\u1087?}{\\fldrslt r}}}"),
            "text NewPara \"r\" inst=\"X\xEF\"\nresult rtf_ec_OK\n");
  EXPECT_EQ(t.Reader.CodePage, 1251u);

  // The character set words name their code pages too; the last word wins.
  const std::pair<const char*, uint32_t> Words[] = {{"\\mac", 10000},
                                                    {"\\pc", 437},
                                                    {"\\pca", 850},
                                                    {"\\ansi", 1252},
                                                    {"\\mac\\ansicpg1250", 1250}};
  // Each word runs on a fresh reader at 1252; in the last entry \ansicpg1250 comes after \mac and
  // wins.
  for (const auto& [Word, CodePage] : Words) {
    TReaderTranscript w;  // default code page 1252
    w.Run(std::string("{\\rtf1") + Word + " x}");
    EXPECT_EQ(w.Reader.CodePage, CodePage) << Word;
  }
}

}  // namespace

namespace {

// A stand-in graphic: the reader only passes graphics on, it never looks inside.
TRVGraphicRef FakeGraphic() {
  // The aliasing shared_ptr constructor shares ownership of the int while pointing at the same
  // address as a TGraphic*, so the graphic is non-null and is freed with the int; the tests only
  // check it for null.
  auto holder = std::make_shared<int>(0);
  return TRVGraphicRef(holder, reinterpret_cast<TGraphic*>(holder.get()));
}

// Every logged line in call order, and the read's result code.
struct LinkedPictureRun {
  std::vector<std::string> Lines;
  TRVRTFErrorCode Code = rtf_ec_OK;
};

// Runs rtf with an import handler that answers a graphic for the names in `known`
// (marked invalid when the name is in `invalid`) and a picture handler that takes
// linked pictures (no picture record) and refuses embedded ones.
LinkedPictureRun RunLinked(const std::string& rtf, std::vector<std::string> known,
                           std::vector<std::string> invalid = {}, std::string basePath = "") {
  LinkedPictureRun run;
  TRVRTFReader r;
  r.BasePath = basePath;
  r.OnNewText = [&](TRVRTFReader*, const TRVRawByteString& t, TRVRTFPosition p) {
    run.Lines.push_back(std::string("text ") + PositionName(p) + " " + t);
  };
  // Each name the reader tries is logged, so a retry with a decoded name shows as a second import
  // line; g is set only on an exact match, and inv only for names in invalid.
  r.OnImportPicture = [&](TRVRTFReader*, const TRVRawByteString& name, TRVGraphicRef& g,
                          bool& inv) {
    run.Lines.push_back("import " + name);
    for (const auto& k : known)
      if (k == name) g = FakeGraphic();
    for (const auto& k : invalid)
      if (k == name) inv = true;
  };
  r.OnNewPicture = [&](TRVRTFReader*, TRVRTFPicture* pic, const TRVGraphicRef& g, TRVRTFPosition p,
                       const TRVRawByteString& file, bool& inserted) {
    run.Lines.push_back(std::string("picture ") + PositionName(p) + (pic ? " embedded" : "") +
                        (g ? " graphic" : "") + (file.empty() ? "" : " file=" + file));
    // Takes only linked pictures, which arrive without a record; every embedded picture is
    // refused.
    inserted = pic == nullptr;
  };
  TMemoryStream s(rtf);
  run.Code = r.ReadFromStream(s);
  return run;
}

const std::string kIncludeField =
    "{a{\\field{\\*\\fldinst INCLUDEPICTURE \"C:\\\\\\\\pics\\\\\\\\x.png\" \\\\* MERGEFORMAT}"
    "{\\fldrslt{\\pict\\pngblip 00}}}b}";

TEST(ReaderDestinations, LinkedPictureReplacesTheResultPicture) {
  // The import answers a graphic, so it is offered with the file name and the result's \pngblip
  // never reaches the handler.
  LinkedPictureRun run = RunLinked(kIncludeField, {"C:\\pics\\x.png"});
  EXPECT_EQ(run.Code, rtf_ec_OK);
  std::vector<std::string> want = {"text NewPara a", "import C:\\pics\\x.png",
                                   "picture Continue graphic file=C:\\pics\\x.png",
                                   "text Continue b"};
  EXPECT_EQ(run.Lines, want);
}

TEST(ReaderDestinations, UnreadableLinkedPictureLeavesTheResultPicture) {
  // No graphic comes back for the name, so the result's embedded picture is offered; the handler
  // refuses it, yet reading goes on to b.
  LinkedPictureRun run = RunLinked(kIncludeField, {});
  EXPECT_EQ(run.Code, rtf_ec_OK);
  std::vector<std::string> want = {"text NewPara a", "import C:\\pics\\x.png",
                                   "picture Continue embedded", "text Continue b"};
  EXPECT_EQ(run.Lines, want);
}

TEST(ReaderDestinations, InvalidLinkedPictureIsOfferedAfterARefusedResultPicture) {
  // A graphic marked invalid is held back until the result picture has been offered and refused;
  // it then comes without a file name.
  LinkedPictureRun run = RunLinked(kIncludeField, {"C:\\pics\\x.png"}, {"C:\\pics\\x.png"});
  EXPECT_EQ(run.Code, rtf_ec_OK);
  std::vector<std::string> want = {"text NewPara a", "import C:\\pics\\x.png",
                                   "picture Continue embedded", "picture Continue graphic",
                                   "text Continue b"};
  EXPECT_EQ(run.Lines, want);
}

TEST(ReaderDestinations, LinkedPictureNamesAndBasePath) {
  // A relative name gets the base path; one leading slash is dropped when the base path
  // ends with one; a name that is not found is tried again percent-decoded (the file
  // name reported stays the one written).
  LinkedPictureRun run =
      RunLinked("{{\\field{\\*\\fldinst \\\\import /a%20b.png}}}", {"dir/a b.png"}, {}, "dir/");
  // The base path "dir/" ends with a slash, so "/a%20b.png" becomes "dir/a%20b.png"; that import
  // fails, and the decoded "dir/a b.png" succeeds.
  std::vector<std::string> want = {"import dir/a%20b.png", "import dir/a b.png",
                                   "picture NewPara graphic file=dir/a%20b.png"};
  EXPECT_EQ(run.Lines, want);
  // Without an import handler answer and no file to read nothing is inserted.
  run = RunLinked("{{\\field{\\*\\fldinst INCLUDEPICTURE}}x}", {"x"});
  EXPECT_EQ(run.Lines, std::vector<std::string>{"text NewPara x"});
}

}  // namespace
