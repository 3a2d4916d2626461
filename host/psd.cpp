// Photoshop documents: 8-bit RGB with layers, layer sets as groups, the alpha channel as an
// extra channel. The host's own documents add two blocks that other readers skip: a text
// block on each text layer and a document block with the guides.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/byte_io.h"
#include "host/writers.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/text_encoding.h"

namespace host {

namespace {

constexpr char kHostTextKey[] = "vxmT";     // additional layer information: a text layer
constexpr unsigned kHostResourceId = 4000;  // image resource: the host's document block
// The standard image resources the host writes and reads.
constexpr unsigned kResolutionInfoId = 1005;
constexpr unsigned kAlphaNamesId = 1006;
constexpr unsigned kPixelAspectId = 1064;
constexpr char kHostResourceName[] = "Vexmoor host";
constexpr unsigned kBlockVersion = 1;
constexpr int kMaxSide = 30000;                   // the largest document a PSD can hold
constexpr uint64_t kMaxLayerPixels = 1ull << 28;  // a layer record beyond this is broken

enum SectionType : uint32_t { kNoSection = 0, kOpenFolder = 1, kClosedFolder = 2, kDivider = 3 };

// ---- text ---------------------------------------------------------------------------------

std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp = platform::NextCodePoint(s, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// A name as a Pascal string of at most 255 bytes, cut on a character boundary, padded so the
// whole takes a multiple of `multiple` bytes.
void PascalString(ByteWriter& out, const std::string& text, size_t multiple) {
  const size_t n = platform::Utf8CutLength(text, 255);
  out.U8(static_cast<unsigned>(n));
  out.Raw(std::string_view(text).substr(0, n));
  size_t total = n + 1;
  while (total % multiple != 0) {
    out.U8(0);
    ++total;
  }
}

void LongString(ByteWriter& out, const std::string& s) {
  out.U32(static_cast<uint32_t>(s.size()));
  out.Raw(s);
}

std::string ReadLongString(ByteReader& in) {
  const uint32_t n = in.U32();
  return std::string(in.Bytes(n));
}

// An additional layer information block: signature, key, length, data padded to 4 bytes.
void TaggedBlock(ByteWriter& out, const char* key, const std::string& data) {
  out.Raw("8BIM");
  out.Raw(std::string_view(key, 4));
  const size_t padded = (data.size() + 3) / 4 * 4;
  out.U32(static_cast<uint32_t>(padded));
  out.Raw(data);
  out.Zeros(padded - data.size());
}

std::string TextBlock(const TextStyle& t) {
  ByteWriter b;
  b.U16(kBlockVersion);
  LongString(b, t.text);
  LongString(b, t.font);
  b.F64(t.size);
  b.U8(t.color.r);
  b.U8(t.color.g);
  b.U8(t.color.b);
  b.U8(t.color.a);
  b.I32(t.x);
  b.I32(t.y);
  return std::move(b.bytes());
}

std::optional<TextStyle> ReadTextBlock(ByteReader in) {
  if (in.U16() != kBlockVersion) return std::nullopt;
  TextStyle t;
  t.text = ReadLongString(in);
  t.font = ReadLongString(in);
  t.size = in.F64();
  t.color.r = static_cast<uint8_t>(in.U8());
  t.color.g = static_cast<uint8_t>(in.U8());
  t.color.b = static_cast<uint8_t>(in.U8());
  t.color.a = static_cast<uint8_t>(in.U8());
  t.x = in.I32();
  t.y = in.I32();
  if (!in.ok() || !std::isfinite(t.size)) return std::nullopt;
  return t;
}

std::string GuidesBlock(const std::vector<Guide>& guides) {
  ByteWriter b;
  b.U16(kBlockVersion);
  b.U32(static_cast<uint32_t>(guides.size()));
  for (const Guide& g : guides) {
    b.U8(g.filled ? 1 : 0);
    b.I32(g.x);
    b.I32(g.y);
    b.I32(g.w);
    b.I32(g.h);
    b.U8(g.r);
    b.U8(g.g);
    b.U8(g.b);
    b.I32(g.opacity);
  }
  return std::move(b.bytes());
}

std::vector<Guide> ReadGuidesBlock(ByteReader in) {
  std::vector<Guide> out;
  if (in.U16() != kBlockVersion) return out;
  const uint32_t n = in.U32();
  if (n > in.left() / 20) return out;  // each guide takes 20 bytes
  for (uint32_t i = 0; i < n && in.ok(); ++i) {
    Guide g;
    g.filled = in.U8() != 0;
    g.x = in.I32();
    g.y = in.I32();
    g.w = in.I32();
    g.h = in.I32();
    g.r = static_cast<uint8_t>(in.U8());
    g.g = static_cast<uint8_t>(in.U8());
    g.b = static_cast<uint8_t>(in.U8());
    g.opacity = in.I32();
    if (in.ok()) out.push_back(g);
  }
  return out;
}

// ---- pixels --------------------------------------------------------------------------------

// One plane of a picture, RLE, appended to out: its rows packed one after the other, their
// byte counts (two bytes each) written at countsAt.
void PackPlane(const Raster& r, int component, std::string& out, size_t countsAt) {
  std::vector<uint8_t> row(static_cast<size_t>(r.width()));
  for (int y = 0; y < r.height(); ++y) {
    // The component's bytes, every fourth of the row's (r, g, b, a).
    const uint8_t* p = reinterpret_cast<const uint8_t*>(r.row(y)) + component;
    for (size_t x = 0; x < row.size(); ++x) row[x] = p[x * 4];
    const size_t before = out.size();
    PackBits(row.data(), row.size(), out);
    const size_t n = out.size() - before;
    out[countsAt++] = static_cast<char>((n >> 8) & 0xFF);
    out[countsAt++] = static_cast<char>(n & 0xFF);
  }
}

// A layer channel: compression, the row counts, the packed rows.
void AppendLayerChannel(ByteWriter& out, const Raster& r, int component) {
  out.U16(1);  // RLE
  const size_t counts = out.size();
  out.Zeros(static_cast<size_t>(r.height()) * 2);
  PackPlane(r, component, out.bytes(), counts);
}

// ---- layer records -------------------------------------------------------------------------

struct Record {
  std::string name;
  const Raster* pixels = nullptr;  // nothing for a group's records
  bool visible = true;
  uint8_t opacity = 255;
  SectionType section = kNoSection;
  const TextStyle* text = nullptr;
};

void WriteRecord(ByteWriter& out, const Record& rec, const std::vector<uint32_t>& channels,
                 bool hostBlocks) {
  const int w = rec.pixels ? rec.pixels->width() : 0;
  const int h = rec.pixels ? rec.pixels->height() : 0;
  out.I32(0);
  out.I32(0);
  out.I32(h);
  out.I32(w);
  static const int kIds[] = {-1, 0, 1, 2};
  out.U16(4);
  for (int i = 0; i < 4; ++i) {
    out.I16(kIds[i]);
    out.U32(channels[static_cast<size_t>(i)]);
  }
  out.Raw("8BIM");
  out.Raw(rec.section == kOpenFolder ? "pass" : "norm");
  out.U8(rec.opacity);
  out.U8(0);  // clipping: base
  unsigned flags = rec.visible ? 0 : 0x02;
  if (rec.section != kNoSection) flags |= 0x18;  // the pixels do not matter
  out.U8(flags);
  out.U8(0);
  ByteWriter extra;
  extra.U32(0);  // no layer mask
  extra.U32(0);  // no blending ranges
  PascalString(extra, rec.name, 4);
  // The full name, as the Pascal name is cut at 255 bytes and read as Mac text by some.
  ByteWriter luni;
  const std::u16string wide = Utf8ToUtf16(rec.name);
  luni.U32(static_cast<uint32_t>(wide.size()));
  for (char16_t c : wide) luni.U16(c);
  TaggedBlock(extra, "luni", luni.bytes());
  if (rec.section != kNoSection) {
    ByteWriter lsct;
    lsct.U32(rec.section);
    if (rec.section == kOpenFolder) {
      lsct.Raw("8BIM");
      lsct.Raw("pass");
    }
    TaggedBlock(extra, "lsct", lsct.bytes());
  }
  if (hostBlocks && rec.text) TaggedBlock(extra, kHostTextKey, TextBlock(*rec.text));
  out.U32(static_cast<uint32_t>(extra.size()));
  out.Raw(extra.bytes());
}

}  // namespace

void EncodeLayerInfo(ByteWriter& out, const std::vector<Layer>& layers, bool hostBlocks) {
  // Layer sets become groups: a divider below each run of layers of one set, the group's own
  // record above it. A set whose layers are not together becomes two groups of one name.
  std::vector<Record> records;
  std::string current;
  auto closeSet = [&] {
    if (!current.empty()) records.push_back({current, nullptr, true, 255, kOpenFolder, nullptr});
  };
  for (const Layer& layer : layers) {
    if (layer.layerSet != current) {
      closeSet();
      current = layer.layerSet;
      if (!current.empty())
        records.push_back({"</Layer group>", nullptr, true, 255, kDivider, nullptr});
    }
    records.push_back({layer.name, &layer.pixels, layer.visible, layer.opacity, kNoSection,
                       layer.text ? &*layer.text : nullptr});
  }
  closeSet();

  // The channel data comes after all records, which give its lengths: pack it first.
  ByteWriter data;
  size_t estimate = 0;
  for (const Record& rec : records)
    if (rec.pixels) estimate += rec.pixels->pixels().size() * 2;
  data.Reserve(estimate);
  std::vector<std::vector<uint32_t>> sizes;  // per record, its four channels' lengths
  for (const Record& rec : records) {
    std::vector<uint32_t> ch;
    for (int c : {3, 0, 1, 2}) {
      const size_t before = data.size();
      if (rec.pixels && !rec.pixels->empty())
        AppendLayerChannel(data, *rec.pixels, c);
      else
        data.U16(0);  // raw, no bytes
      ch.push_back(static_cast<uint32_t>(data.size() - before));
    }
    sizes.push_back(std::move(ch));
  }
  out.I16(static_cast<int>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) WriteRecord(out, records[i], sizes[i], hostBlocks);
  out.Raw(data.bytes());
}

namespace {

void Resource(ByteWriter& out, unsigned id, const std::string& name, const std::string& data) {
  out.Raw("8BIM");
  out.U16(id);
  PascalString(out, name, 2);
  out.U32(static_cast<uint32_t>(data.size()));
  out.Raw(data);
  out.PadTo(2);
}

uint32_t Fixed(double v) {
  return static_cast<uint32_t>(std::lround(v * 65536.0));
}

}  // namespace

std::string EncodePsd(const Document& doc, const PsdOptions& options, const FlatPicture* flat) {
  const int w = doc.width, h = doc.height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    throw platform::RuntimeError("A PSD file cannot hold a picture of this size.");
  const int channels = options.alphaChannel ? 4 : 3;
  ByteWriter out;
  out.Raw("8BPS");
  out.U16(1);
  out.Zeros(6);
  out.U16(static_cast<unsigned>(channels));
  out.U32(static_cast<uint32_t>(h));
  out.U32(static_cast<uint32_t>(w));
  out.U16(8);
  out.U16(3);  // RGB
  out.U32(0);  // no colour mode data

  ByteWriter res;
  {
    ByteWriter r;
    r.U32(Fixed(doc.resolution));
    r.U16(1);  // pixels per inch
    r.U16(1);  // width shown in inches
    r.U32(Fixed(doc.resolution));
    r.U16(1);
    r.U16(1);
    Resource(res, kResolutionInfoId, "", r.bytes());
  }
  {
    ByteWriter r;
    r.U32(2);
    r.F64(doc.pixelAspect);
    Resource(res, kPixelAspectId, "", r.bytes());
  }
  if (options.alphaChannel) {
    ByteWriter r;
    PascalString(r, "Alpha 1", 1);
    Resource(res, kAlphaNamesId, "", r.bytes());
  }
  if (options.hostBlocks)
    Resource(res, kHostResourceId, kHostResourceName, GuidesBlock(doc.guides));
  out.U32(static_cast<uint32_t>(res.size()));
  out.Raw(res.bytes());

  // Layer and mask information: its length, the layer information's length, the layers (an
  // even count of bytes), no global layer mask.
  const size_t sectionAt = out.size();
  out.U32(0);
  out.U32(0);
  if (!doc.layers.empty()) EncodeLayerInfo(out, doc.layers, options.hostBlocks);
  out.PadTo(2);
  out.PatchU32(sectionAt + 4, static_cast<uint32_t>(out.size() - sectionAt - 8));
  out.U32(0);
  out.PatchU32(sectionAt, static_cast<uint32_t>(out.size() - sectionAt - 4));

  // The flattened picture, for readers that do not take layers apart: all row counts first.
  std::optional<FlatPicture> own;
  if (!flat || flat->pixels.width() != w || flat->pixels.height() != h)
    flat = &own.emplace(Flatten(doc, options.alphaChannel));
  out.U16(1);  // RLE
  const size_t counts = out.size();
  out.Zeros(static_cast<size_t>(h) * channels * 2);
  for (int c = 0; c < channels; ++c)
    PackPlane(flat->pixels, c, out.bytes(), counts + static_cast<size_t>(c) * h * 2);
  return std::move(out.bytes());
}

namespace {

// What the reader made of a file: a document, a PSD of a kind it leaves to the image library
// (another depth or colour mode, zip-compressed channels), or a broken file.
enum class Status { kRead, kNotLayered, kDamaged, kTooLarge };

// A layer of the host is a raster of the whole document. A file whose layers would need far
// more pixels than its bytes can describe is broken or hostile: packed, two bytes carry at most
// 128 pixels of one channel. Below the floor any file is taken.
constexpr uint64_t kFreeLayerPixels = 1ull << 26;
constexpr uint64_t kLayerPixelsPerFileByte = 64;

struct Header {
  unsigned channels = 0;
  uint32_t width = 0, height = 0;
};

// A layer record as stored. Its bounds are kept in 64 bits: a file may put a layer anywhere,
// and only the part inside the document is placed.
struct ReadRecord {
  Layer layer;
  int64_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<std::pair<int, uint32_t>> channels;  // id, length
  SectionType section = kNoSection;
  int64_t width() const { return right - left; }
  int64_t height() const { return bottom - top; }
  bool hasPixels() const { return section == kNoSection; }
};

Status ReadHeader(ByteReader& in, size_t fileSize, Header& header, Oversize& oversize) {
  if (in.Bytes(4) != "8BPS" || in.U16() != 1) return Status::kNotLayered;
  in.Skip(6);
  header.channels = in.U16();
  header.height = in.U32();
  header.width = in.U32();
  const unsigned depth = in.U16(), mode = in.U16();
  if (!in.ok()) return Status::kDamaged;
  if (depth != 8 || mode != 3) return Status::kNotLayered;
  const uint32_t w = header.width, h = header.height;
  if (header.channels < 3 || header.channels > 56 || w == 0 || h == 0 ||
      w > static_cast<uint32_t>(kMaxSide) || h > static_cast<uint32_t>(kMaxSide))
    return Status::kDamaged;
  // A document takes at least one raster of its size: beyond the host's limit nothing more of
  // the file matters.
  if (!FitsTheHost(w, h)) {
    oversize = {w, h, 1};
    return Status::kTooLarge;
  }
  // Even packed, every row of every channel of the flattened picture takes a few bytes: a
  // header that promises more than the file can hold is broken.
  if (fileSize / header.channels / h < 2 + 2 * ((w + 127) / 128)) return Status::kDamaged;
  return Status::kRead;
}

void ReadResources(ByteReader res, Document& doc) {
  while (res.ok() && res.left() >= 12) {
    if (res.Bytes(4) != "8BIM") break;
    const unsigned id = res.U16();
    const unsigned nameLen = res.U8();
    const std::string name(res.Bytes(nameLen));
    if ((nameLen + 1) % 2) res.Skip(1);
    const uint32_t size = res.U32();
    ByteReader data = res.Sub(size);
    if (size % 2) res.Skip(1);
    if (!res.ok()) break;
    if (id == kResolutionInfoId) {
      const double r = data.U32() / 65536.0;
      if (data.ok() && r > 0) doc.resolution = r;
    } else if (id == kPixelAspectId) {
      data.U32();
      const double a = data.F64();
      if (data.ok() && std::isfinite(a) && a > 0.01 && a < 100) doc.pixelAspect = a;
    } else if (id == kHostResourceId && name == kHostResourceName) {
      doc.guides = ReadGuidesBlock(data);
    }
  }
}

// The blocks after a record's blending ranges: the Unicode name, the layer set marker and the
// host's text block.
void ReadRecordBlocks(ByteReader extra, ReadRecord& rec) {
  while (extra.ok() && extra.left() >= 12) {
    const std::string_view sig = extra.Bytes(4);
    if (sig != "8BIM" && sig != "8B64") break;
    const std::string_view key = extra.Bytes(4);
    ByteReader data = extra.Sub(extra.U32());
    if (!extra.ok()) break;
    if (key == "luni") {
      const uint32_t chars = data.U32();
      if (chars <= data.left() / 2) {
        rec.layer.name = platform::Utf16ToUtf8(data.Bytes(size_t{chars} * 2), true);
      }
    } else if (key == "lsct" || key == "lsdk") {
      const uint32_t type = data.U32();
      if (data.ok() && type <= kDivider) rec.section = static_cast<SectionType>(type);
    } else if (key == std::string_view(kHostTextKey, 4)) {
      rec.layer.text = ReadTextBlock(data);
    }
  }
}

bool ReadRecordFields(ByteReader& in, ReadRecord& rec) {
  rec.top = in.I32();
  rec.left = in.I32();
  rec.bottom = in.I32();
  rec.right = in.I32();
  const unsigned n = in.U16();
  if (n > 56) return false;
  for (unsigned i = 0; i < n; ++i) {
    const int id = in.I16();
    rec.channels.emplace_back(id, in.U32());
  }
  if (in.Bytes(4) != "8BIM") return false;
  in.Skip(4);  // blend mode
  rec.layer.opacity = static_cast<uint8_t>(in.U8());
  in.U8();  // clipping
  rec.layer.visible = (in.U8() & 0x02) == 0;
  in.U8();
  ByteReader extra = in.Sub(in.U32());
  extra.Skip(extra.U32());  // layer mask
  extra.Skip(extra.U32());  // blending ranges
  const unsigned nameLen = extra.U8();
  rec.layer.name = std::string(extra.Bytes(nameLen));
  extra.Skip((4 - (nameLen + 1) % 4) % 4);
  ReadRecordBlocks(extra, rec);
  if (!in.ok()) return false;
  // A record's bounds may lie anywhere, but not inside out, and a layer larger than any
  // document is broken.
  const int64_t w = rec.width(), h = rec.height();
  return w >= 0 && h >= 0 && static_cast<uint64_t>(w) * static_cast<uint64_t>(h) <= kMaxLayerPixels;
}

bool ReadRecords(ByteReader& in, std::vector<ReadRecord>& records, bool& mergedTransparency) {
  const int count = in.I16();
  mergedTransparency = count < 0;
  // Each record takes at least 34 bytes: a count beyond that is broken before anything is made.
  const size_t n = static_cast<size_t>(std::abs(count));
  if (n > in.left() / 34) return false;
  records.resize(n);
  for (ReadRecord& rec : records)
    if (!ReadRecordFields(in, rec)) return false;
  return true;
}

bool LayersFitTheFile(uint64_t layers, const Header& header, size_t fileSize) {
  const uint64_t needed = layers * header.width * header.height;
  return needed <= std::max<uint64_t>(kFreeLayerPixels, kLayerPixelsPerFileByte * fileSize);
}

// Draws one row of a layer channel (w bytes, at the record's row y) into the layer's raster,
// only where it lies inside the document.
void PlaceRow(const ReadRecord& rec, int c, int64_t y, const uint8_t* row, Raster& px) {
  const int64_t dy = rec.top + y;
  if (dy < 0 || dy >= px.height()) return;
  const int64_t from = std::max<int64_t>(0, -rec.left);
  const int64_t to = std::min<int64_t>(rec.width(), px.width() - rec.left);
  Pixel* out = px.row(static_cast<int>(dy));
  for (int64_t x = from; x < to; ++x) {
    Pixel& p = out[rec.left + x];
    (c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a) = row[x];
  }
}

// One channel of a layer: raw or packed rows, placed as they are read, so nothing larger than
// a row is ever made for it.
Status ReadLayerChannel(ByteReader ch, const ReadRecord& rec, int c, Raster& px,
                        std::vector<uint8_t>& row) {
  const int64_t w = rec.width(), h = rec.height();
  const unsigned compression = ch.U16();
  const uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  if (compression == 0) {
    if (pixels > ch.left()) return Status::kDamaged;
    for (int64_t y = 0; y < h; ++y) {
      const std::string_view bytes = ch.Bytes(static_cast<size_t>(w));
      PlaceRow(rec, c, y, reinterpret_cast<const uint8_t*>(bytes.data()), px);
    }
    return Status::kRead;
  }
  if (compression != 1) return Status::kNotLayered;  // zip: left to the image library
  // The data must be able to fill the rows before a row is made.
  if (static_cast<uint64_t>(h) * 2 > ch.left() || pixels > uint64_t{ch.left()} * 64)
    return Status::kDamaged;
  std::vector<unsigned> counts(static_cast<size_t>(h));
  for (unsigned& n : counts) n = ch.U16();
  row.resize(static_cast<size_t>(w));
  for (int64_t y = 0; y < h; ++y) {
    const std::string_view packed = ch.Bytes(counts[static_cast<size_t>(y)]);
    if (!ch.ok() || !UnpackBits(packed, row.data(), row.size())) return Status::kDamaged;
    PlaceRow(rec, c, y, row.data(), px);
  }
  return Status::kRead;
}

// A record's channel data, placed into a layer of the document's size.
Status ReadLayerPixels(ByteReader& in, ReadRecord& rec, int docW, int docH,
                       std::vector<uint8_t>& row) {
  Raster& px = rec.layer.pixels;
  if (rec.hasPixels()) {
    px = Raster(docW, docH);
    // Without a transparency channel the layer is opaque inside its bounds.
    const bool hasTransparency = std::any_of(rec.channels.begin(), rec.channels.end(),
                                             [](auto& c) { return c.first == -1; });
    if (!hasTransparency)
      for (int64_t y = std::max<int64_t>(0, rec.top); y < std::min<int64_t>(docH, rec.bottom); ++y)
        for (int64_t x = std::max<int64_t>(0, rec.left); x < std::min<int64_t>(docW, rec.right);
             ++x)
          px.at(static_cast<int>(x), static_cast<int>(y)).a = 255;
  }
  for (const auto& [id, length] : rec.channels) {
    ByteReader ch = in.Sub(length);
    if (!in.ok()) return Status::kDamaged;
    if (!rec.hasPixels() || rec.width() == 0 || rec.height() == 0 || id < -1 || id > 2 ||
        length < 2)
      continue;
    const Status s = ReadLayerChannel(ch, rec, id == -1 ? 3 : id, px, row);
    if (s != Status::kRead) return s;
  }
  return Status::kRead;
}

// Layer sets: a divider opens a set below its layers, the set's own record closes it above
// them. Inner sets close first, so a layer keeps the innermost set's name.
void GatherLayers(std::vector<ReadRecord>& records, std::vector<Layer>& layers) {
  std::vector<size_t> openGroups;
  for (ReadRecord& rec : records) {
    if (rec.section == kDivider) {
      openGroups.push_back(layers.size());
    } else if (rec.section == kOpenFolder || rec.section == kClosedFolder) {
      if (openGroups.empty()) continue;
      for (size_t i = openGroups.back(); i < layers.size(); ++i)
        if (layers[i].layerSet.empty()) layers[i].layerSet = rec.layer.name;
      openGroups.pop_back();
    } else {
      layers.push_back(std::move(rec.layer));
    }
  }
}

Status ReadLayerInfo(ByteReader in, const Header& header, size_t fileSize, Document& doc,
                     bool& mergedTransparency, Oversize& oversize) {
  std::vector<ReadRecord> records;
  if (!ReadRecords(in, records, mergedTransparency)) return Status::kDamaged;
  // Every layer, an empty one too, gets a raster of the document's size.
  const uint64_t layers = static_cast<uint64_t>(
      std::count_if(records.begin(), records.end(), [](auto& r) { return r.hasPixels(); }));
  if (!FitsTheHost(header.width, header.height, layers)) {
    oversize = {header.width, header.height, layers};
    return Status::kTooLarge;
  }
  if (!LayersFitTheFile(layers, header, fileSize)) return Status::kDamaged;
  std::vector<uint8_t> row;
  for (ReadRecord& rec : records) {
    const Status s = ReadLayerPixels(in, rec, doc.width, doc.height, row);
    if (s != Status::kRead) return s;
  }
  GatherLayers(records, doc.layers);
  return Status::kRead;
}

// The flattened picture's first planes: raw, or packed with all row counts first.
Status ReadMergedPlanes(ByteReader& in, const Header& header,
                        std::vector<std::vector<uint8_t>>& planes) {
  const uint32_t w = header.width, h = header.height;
  const size_t planeSize = static_cast<size_t>(w) * h;
  const unsigned compression = in.U16();
  if (compression == 0) {
    for (auto& p : planes) {
      const std::string_view bytes = in.Bytes(planeSize);
      if (!in.ok()) return Status::kDamaged;
      p.assign(bytes.begin(), bytes.end());
    }
    return Status::kRead;
  }
  if (compression != 1) return Status::kNotLayered;
  std::vector<unsigned> counts(static_cast<size_t>(h) * header.channels);
  for (unsigned& c : counts) c = in.U16();
  for (size_t c = 0; c < planes.size(); ++c) {
    planes[c].resize(planeSize);
    for (uint32_t y = 0; y < h; ++y) {
      const std::string_view packed = in.Bytes(counts[c * h + y]);
      if (!in.ok() || !UnpackBits(packed, planes[c].data() + static_cast<size_t>(y) * w, w))
        return Status::kDamaged;
    }
  }
  return Status::kRead;
}

// The flattened picture: the picture itself when there are no layers, and the alpha channel,
// which follows the colour (and the merged transparency, where there is one).
Status ReadMergedPicture(ByteReader& in, const Header& header, bool mergedTransparency,
                         Document& doc) {
  const unsigned alphaIndex = mergedTransparency ? 4 : 3;
  const bool needColour = doc.layers.empty();
  const bool needAlpha = alphaIndex < header.channels;
  if (!needColour && !needAlpha) return Status::kRead;
  std::vector<std::vector<uint8_t>> planes(std::min(header.channels, alphaIndex + 1));
  const Status s = ReadMergedPlanes(in, header, planes);
  if (s != Status::kRead) return s;
  if (needColour) {
    Layer bg;
    bg.name = "Background";
    bg.pixels = Raster(doc.width, doc.height);
    Pixels& px = bg.pixels.pixels();
    for (size_t i = 0; i < px.size(); ++i)
      px[i] = Pixel{planes[0][i], planes[1][i], planes[2][i], 255};
    doc.layers.push_back(std::move(bg));
  }
  if (needAlpha) {
    doc.alpha = Channel(doc.width, doc.height);
    doc.alpha->values() = std::move(planes[alphaIndex]);
  }
  return Status::kRead;
}

Status DecodeLayeredPsd(std::string_view bytes, Document& doc, Oversize& oversize) {
  ByteReader in(bytes);
  Header header;
  Status s = ReadHeader(in, bytes.size(), header, oversize);
  if (s != Status::kRead) return s;
  doc.width = static_cast<int>(header.width);
  doc.height = static_cast<int>(header.height);
  in.Skip(in.U32());  // colour mode data
  ReadResources(in.Sub(in.U32()), doc);

  bool mergedTransparency = false;
  ByteReader section = in.Sub(in.U32());
  if (!in.ok()) return Status::kDamaged;
  if (section.left() >= 4) {
    ByteReader info = section.Sub(section.U32());
    if (!section.ok()) return Status::kDamaged;
    if (info.size() >= 2) {
      s = ReadLayerInfo(info, header, bytes.size(), doc, mergedTransparency, oversize);
      if (s != Status::kRead) return s;
    }
  }
  s = ReadMergedPicture(in, header, mergedTransparency, doc);
  if (s != Status::kRead) return s;
  doc.activeLayer = static_cast<int>(doc.layers.size()) - 1;
  return Status::kRead;
}

}  // namespace

std::optional<Document> DecodePsd(std::string_view bytes, bool* damaged, Oversize* oversize) {
  if (damaged) *damaged = false;
  if (oversize) *oversize = {};
  Document doc;
  Oversize tooLarge;
  Status status;
  try {
    status = DecodeLayeredPsd(bytes, doc, tooLarge);
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // too large for this machine: the image library may still manage
  }
  if (status == Status::kRead) return doc;
  if (damaged) *damaged = status == Status::kDamaged;
  if (oversize) *oversize = tooLarge;
  return std::nullopt;
}

}  // namespace host
