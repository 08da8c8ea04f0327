// Every limit that protects the filter from hostile input, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

// The inflated RTF text of the envelope. A few kilobytes of zlib data can claim
// gigabytes; past this size the payload is treated as damaged instead of exhausting
// memory. Real documents, pictures included, stay far below it.
constexpr size_t kMaxInflatedBytes = size_t{512} * 1024 * 1024;

// Letters of an RTF control word that the reader keeps. No word of the control-word
// table is longer, so a longer word is unknown whatever follows; keeping only a prefix
// stops a word of megabytes of letters from being held in memory.
constexpr size_t kMaxControlWordLength = 32;

// Nesting depth of RTF groups. Every open group keeps a saved copy of the reader state,
// so four million "{" would otherwise cost gigabytes; deeper input ends the parse with the
// stack-overflow code. Real documents nest a few dozen levels, nested tables included.
constexpr size_t kMaxGroupDepth = 10000;

// Levels of one list and of one list override. RTF lists have nine; every level of a
// list is one nested ol/ul element in the page, so a list of thousands of levels with
// paragraphs switching between the first and the last would print gigabytes. Further
// \listlevel and \lfolevel groups are skipped, and \ilvl names at most the last level.
constexpr int kMaxListLevels = 9;

// Bytes of one font name of the font table. Face names of the system hold at most 31
// characters, yet the reader takes every byte up to the ";", and the writer repeats the
// name in the style of every text run in that font: a name of 30 KB printed once for each
// two-byte paragraph mark turned a 200-byte envelope into 500 MB. Longer names are cut.
constexpr size_t kMaxFontNameLength = 256;

// Table nesting depth the reader announces. \itap can claim any depth, and every level
// is one table start event and, in the document, one table inside a cell; a deeper
// paragraph is read as belonging to the innermost table at this depth, and the cell
// and row ends of deeper tables are paragraph ends of that table's current cell.
constexpr int kMaxTableNesting = 64;

// Cells of one row definition. Each \cellx adds one, and the document's table grid
// grows with the widest row; further \cellx words move the last cell's right edge.
constexpr int kMaxRowCells = 1024;

// Pixels of one decoded or drawn picture. A bitmap header or a metafile frame of a few
// bytes can claim any size; decoding or drawing allocates four bytes a pixel. Bitmaps
// past it are unreadable; metafiles and icons past it are drawn smaller to fit.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 25;

// Width or height of one picture in pixels, for the same reason and to keep every
// coordinate computation inside 32 bits: the largest side a JPEG file can have, so that
// every picture the page saves can be encoded.
constexpr int kMaxPictureDimension = 65500;

// A picture file named by a linked-picture field. The field can name any file; reading
// is refused past this size instead of holding it in memory.
constexpr size_t kMaxPictureFileBytes = size_t{64} * 1024 * 1024;

// ---- Metafile player ----------------------------------------------------------------
// Metafile pictures are hostile data: every count they announce is checked against the
// record that carries it, and these caps bound what one picture may cost.

// Records played from one metafile. Each record costs at least a few bytes, so this only
// stops pictures of millions of tiny records from running for minutes.
constexpr int64_t kMaxMetafileRecords = int64_t{1} << 21;
// Slots of a metafile's object table (pens, brushes, fonts, palettes, regions). Both
// formats number objects with 16 bits; a larger index is refused.
constexpr int kMaxMetafileObjects = 65536;
// Points of one polygon, polyline or Bézier record, and of one path bracket.
constexpr int64_t kMaxMetafilePolyPoints = int64_t{1} << 20;
// Nesting of SaveDC: each level copies the drawing state.
constexpr int kMaxMetafileSaveDepth = 4096;
// Side and pixel count of one bitmap inside a bitmap record or a pattern brush; decoded
// bitmaps take four bytes a pixel.
constexpr int32_t kMaxMetafileBitmapSide = 32768;
constexpr int64_t kMaxMetafileBitmapPixels = int64_t{1} << 25;
// All bitmap pixels decoded while playing one metafile, so that a picture of many large
// bitmap records does not run for minutes.
constexpr int64_t kMaxMetafileDecodedPixels = int64_t{1} << 28;
// Pixels covered by all drawing operations of one metafile together (each operation counts
// its area on the bitmap); playing stops, with what was drawn so far, past this budget.
constexpr int64_t kMaxMetafileDrawArea = int64_t{1} << 32;

// Table cell slots the RTF import creates in one load: grid rows and columns and the
// scratch cells that collect a row's content. Every row definition with new cell edges
// adds a column to every row of its table, so a few kilobytes of row definitions could
// otherwise ask for billions of cells; past this the load fails as a damaged document.
// A table of R rows and C columns takes about R x (2C + 3) slots, so tables of tens of
// thousands of rows still fit.
constexpr long long kMaxTableCellSlots = 1'000'000;
// Slot visits of the table import's grid edits in one load. A new column moves and
// checks every slot of every row of its table, and the cells it splits are widened row by
// row, so each column a row definition adds costs rows x columns of the grid, whatever
// slots it creates. Row definitions that each bring new edges thus cost cubic time while
// the grid stays under the slot cap: a 20 KB document took seconds before failing there.
// Past this budget the load fails as a damaged document, like past the slot cap. It is
// thirty-odd new columns in a grid of a million slots, or thousands in ordinary tables.
constexpr long long kMaxTableGridWork = 1LL << 25;
// Radius, on the bitmap, of an ellipse, arc or rounded corner: cairo cuts arcs into a number
// of segments that grows with the radius, so an absurd radius would take minutes. Such
// shapes are left out.
constexpr double kMaxMetafileArcRadius = 1 << 20;
// Width of a pen on the bitmap; a wider pen is drawn this wide (its round ends are arcs).
constexpr double kMaxMetafilePenWidth = 1 << 16;
// Extent, on the bitmap, of a dashed line: dashes cost one segment each, so a longer line
// is drawn solid.
constexpr double kMaxMetafileDashedExtent = 1 << 16;
// Font size, on the bitmap, of metafile text: the font rasteriser fails on sizes near 64K
// pixels, and a failed text call breaks the drawing context of the whole picture. Larger
// text is left out.
constexpr double kMaxMetafileFontSize = 1 << 14;
// Rectangles of a metafile's clip region, and clip paths intersected into it: every drawing
// operation applies the whole clip, so a clip of thousands of pieces would make each record
// slow. Past the rectangle cap the region becomes its bounding box; further clip paths are
// ignored (both draw more rather than less).
constexpr int kMaxMetafileClipRects = 4096;
constexpr size_t kMaxMetafileClipPaths = 64;

// The printed fragment of a page that saves picture files is held back until the page has
// been written whole, so that a picture that cannot be saved prints nothing. A fragment
// longer than this is printed as it is produced instead, so that memory stays in
// proportion to the document; a failure after that point leaves what was already printed.
constexpr size_t kMaxHeldFragmentBytes = size_t{16} * 1024 * 1024;
