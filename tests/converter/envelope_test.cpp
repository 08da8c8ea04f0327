// The input envelope: lenient base64, the marker, inflation and its failures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "converter/Compressionparams.h"
#include "converter/DecodeBase64.h"
#include "converter/EncodeBase64.h"
#include "converter/EnvelopeText.h"
#include "converter/Zlibcompressor.h"
#include "platform/Limits.h"

namespace {

using namespace std::string_literals;

struct Base64Case {
  const char* name;
  std::string input;
  bool ok;
  std::string expected;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Base64Case& c, std::ostream* os) {
  *os << c.name;
}

class Base64Test : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, Decodes) {
  const Base64Case& c = GetParam();
  size_t length = 12345;
  auto buffer = DecodeBase64(c.input.data(), c.input.size(), length);
  if (!c.ok) {
    EXPECT_EQ(buffer, nullptr);
    return;
  }
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), length), c.expected);
  EXPECT_EQ(buffer[length], 0) << "decoded bytes end with a zero byte";
}

// Input that arrives in pieces decodes as the whole does, wherever it is split, including
// between the digits of a group and just before or after a pad or a zero byte.
TEST_P(Base64Test, DecodesInPieces) {
  const Base64Case& c = GetParam();
  for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
    std::string out = "stale";
    out.clear();
    TBase64Decoder decoder(out);
    for (size_t at = 0; at < c.input.size(); at += piece)
      decoder.Feed(c.input.data() + at, std::min(piece, c.input.size() - at));
    EXPECT_EQ(decoder.Finish(), c.ok) << "pieces of " << piece;
    EXPECT_EQ(out, c.ok ? c.expected : "") << "pieces of " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Envelope, Base64Test,
    testing::Values(Base64Case{"Marker", "WklQDQo=", true, "ZIP\r\n"},
                    Base64Case{"MarkerWithoutPad", "WklQDQo", true, "ZIP\r\n"},
                    Base64Case{"Empty", "", true, ""},
                    Base64Case{"NoiseSkipped", " W\tk\r\nl Q*D\x01Q\xFFo = ", true, "ZIP\r\n"},
                    Base64Case{"AllDigitValues", "+/09azAZ", true, "\xFB\xFD\x3D\x6B\x30\x19"s},
                    Base64Case{"PadAfterLoneDigitFails", "QUJDR=", false, ""},
                    Base64Case{"LoneDigitWithoutPadDropped", "QUJDR", true, "ABC"},
                    Base64Case{"DigitsAfterPadIgnored", "QQ==QUJD", true, "A"},
                    Base64Case{"PadAfterTwoDigits", "QUI=QUJD", true, "AB"},
                    Base64Case{"PadAtStart", "=QUJD", true, ""},
                    Base64Case{"ZeroByteEndsInput", "QUJD\0QUJD"s, true, "ABC"},
                    Base64Case{"ZeroBytesDecoded", "AAAA", true, "\0\0\0"s},
                    Base64Case{"OnlyNoise", "!!!\r\n", true, ""},
                    Base64Case{"GroupsAfterNoiseInsideAGroup", "QU\nJDQUJD\nQUJDQUJDQQ", true,
                               "ABCABCABCABCA"},
                    Base64Case{"ThreeDigitsLeft", "QUJDQUI", true, "ABCAB"}),
    [](const testing::TestParamInfo<Base64Case>& p) { return std::string(p.param.name); });

TEST(Base64, LengthBoundsTheInput) {
  const char text[] = "QUJDQUJD";
  size_t length = 0;
  auto buffer = DecodeBase64(text, 4, length);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), length), "ABC");
}

TEST(Base64, EncoderRoundTripsEveryByte) {
  EXPECT_EQ(EncodeBase64("ZIP\r\n"), "WklQDQo=");
  EXPECT_EQ(EncodeBase64("A"), "QQ==");
  EXPECT_EQ(EncodeBase64("ABCDEF", 4), "QUJD\nREVG\n");
  std::string all;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    size_t length = 0;
    std::string text = EncodeBase64(all, 76);
    auto buffer = DecodeBase64(text.data(), text.size(), length);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.get()), length), all);
    all.push_back('x');  // the three remainders
  }
}

TEST(Marker, ComparedByteForByte) {
  EXPECT_EQ(gCompressionParams.Marker, "ZIP\r\n");
  EXPECT_TRUE(isCompressedUt("ZIP\r\n"));
  EXPECT_TRUE(isCompressedUt("ZIP\r\nrest"));
  EXPECT_FALSE(isCompressedUt(""));
  EXPECT_FALSE(isCompressedUt("ZIP\r"));
  EXPECT_FALSE(isCompressedUt("zip\r\nrest"));
  EXPECT_FALSE(isCompressedUt("ZIP\nrest"));
  EXPECT_FALSE(isCompressedUt(" ZIP\r\n"));
}

TEST(Marker, ReplacedByCompressionParams) {
  TCompressionParams saved = gCompressionParams;
  SetCompressionParams(TCompressionParams{"PK", 1, 2, 3});
  EXPECT_TRUE(isCompressedUt("PKx"));
  EXPECT_FALSE(isCompressedUt("ZIP\r\nx"));
  EXPECT_EQ(CompressStringUt("hello", zcDefault).substr(0, 2), "PK");
  EXPECT_EQ(DecompressStringUt(CompressStringUt("hello", zcDefault)), "hello");
  SetCompressionParams(saved);
  EXPECT_EQ(gCompressionParams.Marker, "ZIP\r\n");
}

// A zlib stream made with zlib itself, independent of the code under test.
std::string Deflate(const std::string& data, const std::string& dictionary = "") {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
  if (!dictionary.empty()) {
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
  }
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

TEST(Inflate, ProducesExactBytes) {
  std::string big;
  for (int k = 0; k < 200000; ++k) big += static_cast<char>("{\\rtf1 ab\0}"[k % 11]);
  for (const std::string& text : {""s, "{\\rtf1 x}"s, "a\0b\0"s, big}) {
    EXPECT_EQ(ZDecompressStr(Deflate(text)), text);
    EXPECT_EQ(DecompressStringUt("ZIP\r\n" + Deflate(text)), text);
  }
}

TEST(Inflate, HighRatioPayloadInflates) {
  // 16 MB of one byte packs into a few kilobytes: the output must grow fast enough.
  std::string big(16 * 1024 * 1024, 'x');
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ZDecompressStr(Deflate(big)).size(), big.size());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Inflate, CeilingOnInflatedSize) {
  // A few bytes of zlib data can claim any size; the ceiling stops them.
  std::string packed = Deflate(std::string(100000, 'x'));
  EXPECT_LT(packed.size(), 1000u);
  EXPECT_EQ(ZDecompressStr(packed, 100000).size(), 100000u);
  EXPECT_THROW(ZDecompressStr(packed, 99999), EZDecompressionError);
  EXPECT_THROW(ZDecompressStr(packed, 10), EZDecompressionError);
  EXPECT_EQ(ZDecompressStr(Deflate("tiny"), 4), "tiny");
  EXPECT_THROW(ZDecompressStr(Deflate("tiny"), 3), EZDecompressionError);
}

TEST(Inflate, TrailingBytesIgnored) {
  EXPECT_EQ(ZDecompressStr(Deflate("text") + "garbage after the stream"), "text");
}

TEST(Inflate, WithoutMarkerPassesThrough) {
  std::string notPacked = "{\\rtf1 plain}";
  EXPECT_EQ(DecompressStringUt(notPacked), notPacked);
}

TEST(Inflate, DamagedStreamsRaise) {
  std::string good = Deflate("Some text that is long enough to have a body of deflate data.");
  std::string badCheck = good;
  badCheck.back() ^= 0x55;
  std::string badHeader = good;
  badHeader[0] = 0x79;  // not a deflate method
  struct Case {
    const char* name;
    std::string payload;
  };
  for (const Case& c :
       {Case{"empty", ""}, Case{"truncated", good.substr(0, good.size() / 2)},
        Case{"header only", good.substr(0, 2)}, Case{"no trailer", good.substr(0, good.size() - 4)},
        Case{"wrong check value", badCheck}, Case{"bad header", badHeader},
        Case{"not zlib", "{\\rtf1 hello}"},
        Case{"raw gzip", "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03"s},
        Case{"preset dictionary", Deflate("hello hello", "hello")}}) {
    EXPECT_THROW(ZDecompressStr(c.payload), EZDecompressionError) << c.name;
    EXPECT_THROW(DecompressStringUt("ZIP\r\n" + c.payload), EZDecompressionError) << c.name;
  }
}

// payload inflated a step at a time, with pieces of inPiece bytes given and room bytes of
// output taken at a time; nothing when a step (or the end) raised.
// With copyAt, the inflater is replaced by its copy before the piece that holds that
// offset (after the last piece when there is none), and the copy goes on.
std::optional<std::string> InflateInSteps(const std::string& payload, size_t inPiece, size_t room,
                                          size_t maxSize, std::optional<size_t> copyAt = {}) {
  try {
    auto inflater = std::make_unique<TZInflater>(maxSize);
    std::string out;
    std::string buffer(room, '\0');
    for (size_t at = 0; at < payload.size();) {
      const size_t piece = std::min(inPiece, payload.size() - at);
      if (copyAt && at + piece > *copyAt) {
        inflater = inflater->Copy();
        copyAt.reset();
      }
      size_t taken = 0;
      for (;;) {
        size_t used = 0;
        const size_t n = inflater->Inflate(payload.data() + at + taken, piece - taken,
                                           buffer.data(), room, used);
        out.append(buffer.data(), n);
        taken += used;
        if (n < room) break;
      }
      EXPECT_EQ(taken, piece) << "a step that fills less than its room has used its input";
      at += piece;
    }
    if (copyAt) inflater = inflater->Copy();
    inflater->Finish();
    return out;
  } catch (const EZDecompressionError&) {
    return std::nullopt;
  }
}

// Inflating in steps, however the input and the room are cut, gives the bytes and the
// failures of inflating the whole stream at once.
TEST(Inflate, StepsAgreeWithWholeStream) {
  std::string text;
  for (int k = 0; k < 20000; ++k) text += "{\\b line " + std::to_string(k) + "}\\par\n";
  const std::string good = Deflate(text);
  std::string badCheck = good;
  badCheck.back() ^= 0x55;
  struct Case {
    const char* name;
    std::string payload;
    size_t maxSize;
  };
  for (const Case& c :
       {Case{"whole", good, kMaxInflatedBytes},
        Case{"bytes after the end", good + "trailing", kMaxInflatedBytes},
        Case{"tiny", Deflate("x"), kMaxInflatedBytes}, Case{"empty", "", kMaxInflatedBytes},
        Case{"cut short", good.substr(0, good.size() / 2), kMaxInflatedBytes},
        Case{"no trailer", good.substr(0, good.size() - 4), kMaxInflatedBytes},
        Case{"wrong check value", badCheck, kMaxInflatedBytes},
        Case{"preset dictionary", Deflate("hello hello", "hello"), kMaxInflatedBytes},
        Case{"at the ceiling", good, text.size()},
        Case{"past the ceiling", good, text.size() - 1}}) {
    std::optional<std::string> whole;
    try {
      whole = ZDecompressBytes(c.payload.data(), c.payload.size(), c.maxSize);
    } catch (const EZDecompressionError&) {
    }
    for (size_t inPiece : {size_t{1}, size_t{5}, size_t{4096}, c.payload.size() + 1}) {
      for (size_t room : {size_t{1}, size_t{7}, size_t{64 * 1024}}) {
        if (inPiece == 1 && room == 1 && c.payload.size() > 10000) continue;  // slow, nothing new
        EXPECT_EQ(InflateInSteps(c.payload, inPiece, room, c.maxSize), whole)
            << c.name << ", pieces of " << inPiece << ", room " << room;
      }
    }
    // A copy taken anywhere, the end included, goes on as the inflater it was taken from.
    for (size_t copyAt : {size_t{0}, c.payload.size() / 3, c.payload.size() - c.payload.size() / 8,
                          c.payload.size()}) {
      EXPECT_EQ(InflateInSteps(c.payload, 1000, 4096, c.maxSize, copyAt), whole)
          << c.name << ", copied at " << copyAt;
    }
  }
}

// What the reader gets of an envelope of payload (a zlib stream) inflated with the
// given ceiling, the whole input given at once and the queue holding all that comes.
struct TMadeText {
  TEnvelopeText::TOutcome Outcome;
  std::string Text;
};
TMadeText MakeText(const std::string& payload, size_t ceiling) {
  TTextQueue queue;
  queue.Blocks().HoldAll();
  TEnvelopeText envelope(queue, ceiling);
  const std::string input = EncodeBase64("ZIP\r\n" + payload, 76);
  envelope.Write(input.data(), input.size());
  TMadeText made{envelope.Finish(), {}};
  std::string buffer(64 * 1024, '\0');
  while (size_t n = queue.Read(buffer.data(), buffer.size())) made.Text.append(buffer.data(), n);
  return made;
}

// Text that packs poorly, as most RTF does: a few to one.
std::string GentleText(size_t size) {
  std::string text;
  uint32_t x = 12345;
  while (text.size() < size) {
    x = x * 1103515245 + 12345;
    text += static_cast<char>('a' + (x >> 16) % 26);
    if ((x >> 8) % 7 == 0) text += ' ';
  }
  return text;
}

// A stream is made whole within the ceiling and refused past it. A steep one (a payload
// of a thousand to one) is refused before the reader has had a queue's worth of it; a
// gentle one, which costs in proportion to its input anyway, when the text made reaches
// the ceiling. Damage anywhere is found however the stream begins.
TEST(EnvelopeText, CeilingAndDamageWhetherSteepOrNot) {
  using TOutcome = TEnvelopeText::TOutcome;
  const std::string steep = "{\\rtf1 " + std::string(6 * 1024 * 1024, 'x') + "}";
  const std::string gentle = GentleText(3 * 1024 * 1024);
  const std::string steepThenGentle = steep + gentle;
  for (const std::string* text : {&steep, &gentle, &steepThenGentle}) {
    const std::string packed = ZCompressStr(*text, zcDefault);
    const bool isSteep = text != &gentle;
    const char* name = text == &steep ? "steep" : text == &gentle ? "gentle" : "steep, then gentle";

    TMadeText whole = MakeText(packed, text->size());
    EXPECT_EQ(whole.Outcome, TOutcome::Text) << name;
    EXPECT_TRUE(whole.Text == *text) << name;

    TMadeText past = MakeText(packed, text->size() - 1);
    EXPECT_EQ(past.Outcome, TOutcome::Damaged) << name;
    if (isSteep)
      EXPECT_LT(past.Text.size(), TTextQueue::kMaxQueuedBytes) << name;
    else
      EXPECT_TRUE(past.Text == text->substr(0, past.Text.size())) << name;

    std::string badCheck = packed;
    badCheck.back() ^= 0x55;
    EXPECT_EQ(MakeText(badCheck, kMaxInflatedBytes).Outcome, TOutcome::Damaged) << name;
    EXPECT_EQ(MakeText(packed.substr(0, packed.size() - 10), kMaxInflatedBytes).Outcome,
              TOutcome::Damaged)
        << name;
  }
}

TEST(Inflate, MessageIsZlibs) {
  try {
    ZDecompressStr(Deflate("abc", "dict"));
    FAIL() << "no exception";
  } catch (const EZDecompressionError& e) {
    EXPECT_STREQ(e.what(), zError(Z_NEED_DICT));
  }
}

TEST(Deflate, EveryLevelRoundTrips) {
  std::string text = "{\\rtf1\\ansi {\\b bold} text}\r\n" + std::string(5000, 'z');
  for (TZCompressionLevel level : {zcNone, zcFastest, zcDefault, zcMax}) {
    std::string packed = CompressStringUt(text, level);
    EXPECT_EQ(packed.substr(0, 5), "ZIP\r\n");
    EXPECT_EQ(DecompressStringUt(packed), text) << level;
  }
  EXPECT_GT(ZCompressStr(text, zcNone).size(), text.size());
  EXPECT_LT(ZCompressStr(text, zcMax).size(), text.size() / 10);
}

}  // namespace
