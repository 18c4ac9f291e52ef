/*
 * Turns one 7z folder's coder description into a FolderLayout, then builds the decoding pipeline
 * that FolderDecoder exposes. read_folder parses the folder's slice of the header's CodersData
 * with Reader. It checks that every coder input has exactly one source, then takes sizes and
 * packed-stream places from the tables the header parser built. FolderDecoder starts at the main
 * coder and recurses through bonds down to packed streams. Each stream it creates is owned by
 * streams_ and charged to one MemoryBudget. The result is optionally wrapped in a read-ahead
 * stream.
 */
#include "qvx/folder.h"

#include <new>
#include <system_error>

#include "qvx/failure.h"
#include "qvx/read_ahead.h"
#include "qvx/wipe.h"

namespace qvx {

namespace {

// Coder method ids, compared with the id bytes read_folder assembles most significant first; any
// other id is tried as a filter in build_coder.
constexpr std::uint64_t kCopy = 0x00;
constexpr std::uint64_t kLzma2 = 0x21;
constexpr std::uint64_t kLzma = 0x030101;
constexpr std::uint64_t kPpmd = 0x030401;
constexpr std::uint64_t kBcj2 = 0x0303011B;
constexpr std::uint64_t kAes = 0x06F10701;

// Folders as 7-Zip writes them have at most 8 coders (BCJ2 with four AES
// coders); these limits leave room and keep hostile headers small.
constexpr std::uint32_t kMaxCoders = 32;
// Caps both one coder's input count and the total inputs of all coders in a folder.
constexpr std::uint32_t kMaxStreams = 64;

// Packed streams are read in pieces of at most this size.
constexpr std::size_t kPackBuffer = std::size_t{1} << 20;

// Cursor over one folder's bytes in CodersData; any read past the end fails as damaged data rather
// than reading beyond the slice.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), end_(data + size) {}

  std::uint8_t byte() {
    if (data_ == end_) data_error("folder description truncated");
    return *data_++;
  }

  // 7z's variable-length number: the leading one bits of the first byte
  // tell how many bytes follow.
  std::uint64_t number() {
    // Example: bytes 0x85 0x10 read 0x10, then stop at mask 0x40 with high bits 0x05, giving
    // 0x510; a single byte 0x7F gives 127.
    const std::uint8_t first = byte();
    std::uint8_t mask = 0x80;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
      if ((first & mask) == 0) {
        const std::uint64_t high = first & (mask - 1u);
        return value | (high << (8 * i));
      }
      value |= static_cast<std::uint64_t>(byte()) << (8 * i);
      mask = static_cast<std::uint8_t>(mask >> 1);
    }
    // Reached only when the first byte is 0xFF: the eight following bytes alone form the value.
    return value;
  }

  // `limit` is exclusive: small_number(kMaxCoders + 1) accepts 0 to 32.
  std::uint32_t small_number(std::uint32_t limit) {
    const std::uint64_t value = number();
    if (value >= limit) unsupported("folder description out of range");
    return static_cast<std::uint32_t>(value);
  }

  bool at_end() const { return data_ == end_; }

 private:
  const std::uint8_t* data_;
  const std::uint8_t* end_;
};

}  // namespace

// True when any coder is AES, so a caller can tell whether Keys will be needed.
bool FolderLayout::encrypted() const {
  for (const CoderLayout& coder : coders) {
    if (coder.method == kAes) return true;
  }
  return false;
}

FolderLayout read_folder(const CSzAr& archive, std::uint32_t folder, std::uint64_t data_offset) {
  if (folder >= archive.NumFolders) data_error("no such folder");
  FolderLayout layout;
  // The folder's bytes run from its own offset to the next folder's; the table therefore has
  // NumFolders + 1 entries.
  const std::size_t begin = archive.FoCodersOffsets[folder];
  const std::size_t end = archive.FoCodersOffsets[folder + 1];
  if (end < begin) data_error("folder description malformed");
  Reader reader(archive.CodersData + begin, end - begin);

  const std::uint32_t coder_count = reader.small_number(kMaxCoders + 1);
  if (coder_count == 0) data_error("folder without coders");
  std::uint32_t input_count = 0;
  for (std::uint32_t c = 0; c < coder_count; ++c) {
    CoderLayout coder;
    const std::uint8_t main = reader.byte();
    // In the main byte, the low four bits give the id length, 0x10 announces stream counts and
    // 0x20 announces properties.
    if ((main & 0xC0) != 0) unsupported("alternative coder methods");
    const unsigned id_size = main & 0x0F;
    if (id_size > 8) unsupported("coder id too long");
    for (unsigned i = 0; i < id_size; ++i) coder.method = (coder.method << 8) | reader.byte();
    if ((main & 0x10) != 0) {
      coder.inputs = reader.small_number(kMaxStreams + 1);
      // Only one output per coder is accepted; the bond and main-coder logic below relies on that.
      if (reader.number() != 1) unsupported("coder with several outputs");
    }
    if ((main & 0x20) != 0) {
      const std::uint32_t props_size = reader.small_number(0x10000);
      for (std::uint32_t i = 0; i < props_size; ++i) coder.props.push_back(reader.byte());
    }
    // Inputs are numbered across the folder in coder order; bound_to and packed_by are indexed by
    // these numbers.
    coder.first_input = input_count;
    input_count += coder.inputs;
    if (input_count > kMaxStreams) unsupported("too many coder streams");
    layout.coders.push_back(std::move(coder));
  }

  layout.bound_to.assign(input_count, -1);
  layout.packed_by.assign(input_count, -1);
  std::vector<bool> output_bound(coder_count, false);
  // Every coder but the main one feeds exactly one input, hence one bond fewer than coders.
  const std::uint32_t bond_count = coder_count - 1;
  if (input_count < bond_count) data_error("folder with too few streams");
  for (std::uint32_t b = 0; b < bond_count; ++b) {
    const std::uint32_t input = reader.small_number(input_count);
    const std::uint32_t output = reader.small_number(coder_count);
    if (layout.bound_to[input] >= 0 || output_bound[output]) data_error("folder streams bound twice");
    layout.bound_to[input] = static_cast<std::int32_t>(output);
    output_bound[output] = true;
  }
  // Example: BCJ2 (4 inputs) plus three LZMA coders gives 7 inputs and 3 bonds, so 4 packed
  // streams.
  const std::uint32_t pack_count = input_count - bond_count;
  // With a single packed stream its input index is not stored; it is the first input no bond
  // claimed.
  if (pack_count == 1) {
    for (std::uint32_t i = 0; i < input_count; ++i) {
      if (layout.bound_to[i] < 0) {
        layout.packed_by[i] = 0;
        break;
      }
    }
  } else {
    for (std::uint32_t p = 0; p < pack_count; ++p) {
      const std::uint32_t input = reader.small_number(input_count);
      if (layout.bound_to[input] >= 0 || layout.packed_by[input] >= 0) data_error("folder streams bound twice");
      layout.packed_by[input] = static_cast<std::int32_t>(p);
    }
  }
  if (!reader.at_end()) data_error("folder description too long");
  // Each input needs exactly one source, either a bond or a packed stream, never both and never
  // neither.
  for (std::uint32_t i = 0; i < input_count; ++i) {
    if ((layout.bound_to[i] < 0) == (layout.packed_by[i] < 0)) data_error("folder stream without source");
  }
  // The main coder is the first whose output feeds no other coder; the header's own record of it
  // must agree.
  std::uint32_t unbound = coder_count;
  for (std::uint32_t c = 0; c < coder_count; ++c) {
    if (!output_bound[c]) {
      unbound = c;
      break;
    }
  }
  if (unbound == coder_count) data_error("folder without output");
  layout.main_coder = unbound;

  // Sizes and places, from the tables the header parser made.
  const std::uint32_t first_pack = archive.FoStartPackStreamIndex[folder];
  // The parser's per-folder tables must match what this description implies, or the indexes below
  // would step into other folders' entries.
  if (archive.FoStartPackStreamIndex[folder + 1] - first_pack != pack_count) data_error("packed streams miscounted");
  if (archive.FoToCoderUnpackSizes[folder + 1] - archive.FoToCoderUnpackSizes[folder] != coder_count) {
    data_error("coder sizes miscounted");
  }
  if (archive.FoToMainUnpackSizeIndex[folder] != layout.main_coder) data_error("folder output mismatch");
  for (std::uint32_t p = 0; p < pack_count; ++p) {
    const std::uint64_t start = archive.PackPositions[first_pack + p];
    const std::uint64_t stop = archive.PackPositions[first_pack + p + 1];
    if (stop < start) data_error("packed stream positions malformed");
    // PackPositions are relative to the packed data area, so data_offset turns them into file
    // offsets.
    layout.pack_offsets.push_back(data_offset + start);
    layout.pack_sizes.push_back(stop - start);
  }
  for (std::uint32_t c = 0; c < coder_count; ++c) {
    layout.coders[c].output_size = archive.CoderUnpackSizes[archive.FoToCoderUnpackSizes[folder] + c];
  }
  // The folder's output is the main coder's output.
  layout.output_size = layout.coders[layout.main_coder].output_size;
  return layout;
}

FolderDecoder::FolderDecoder(const Source& source, const FolderLayout& layout, Keys* keys, std::uint64_t memory_limit,
                             std::size_t ahead_piece)
    : source_(source), layout_(layout), keys_(keys), budget_(memory_limit), built_(layout.coders.size(), false) {
  // Building the main coder at depth 0 recursively builds everything it reads from.
  output_ = &build_coder(layout.main_coder, 0);
  if (ahead_piece != 0) {
    // Without the memory or a thread for it, the consumer decodes as it goes.
    try {
      // A failure to get a thread or memory for the read-ahead is swallowed, and the caller reads
      // the decoder directly.
      read_ahead_ = make_read_ahead(*output_, output_->size(), budget_, ahead_piece);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (read_ahead_) output_ = read_ahead_.get();
  }
}

// A packed input becomes a fresh stream over its range of the source; otherwise the coder bound to
// this input is built one level deeper.
Stream& FolderDecoder::build_input(std::uint32_t input, unsigned depth) {
  if (layout_.packed_by[input] >= 0) {
    const auto p = static_cast<std::size_t>(layout_.packed_by[input]);
    streams_.push_back(make_pack_stream(source_, layout_.pack_offsets[p], layout_.pack_sizes[p], kPackBuffer, budget_));
    return *streams_.back();
  }
  return build_coder(static_cast<std::uint32_t>(layout_.bound_to[input]), depth + 1);
}

Stream& FolderDecoder::build_coder(std::uint32_t index, unsigned depth) {
  // Bonds give each output to one input only, so reaching a coder twice, or going deeper than
  // there are coders, means the bonds form a loop.
  if (depth > layout_.coders.size() || built_[index]) data_error("folder coders bound in a circle");
  built_[index] = true;
  const CoderLayout& coder = layout_.coders[index];
  const std::span<const std::uint8_t> props(coder.props);
  const std::uint64_t size = coder.output_size;

  if (coder.method == kBcj2) {
    if (coder.inputs != 4) unsupported("BCJ2 needs four streams");
    Stream* in[4];
    // BCJ2's four inputs are passed in their folder order to make_bcj2.
    for (std::uint32_t i = 0; i < 4; ++i) in[i] = &build_input(coder.first_input + i, depth);
    streams_.push_back(make_bcj2(*in[0], *in[1], *in[2], *in[3], size, budget_));
    return *streams_.back();
  }
  if (coder.inputs != 1) unsupported("coder with an unexpected number of streams");
  // Inputs are built before the coder that reads them, so they sit earlier in streams_.
  Stream& input = build_input(coder.first_input, depth);
  switch (coder.method) {
    case kCopy:
      streams_.push_back(make_copy(input, size));
      break;
    case kLzma:
      streams_.push_back(make_lzma(input, props, size, budget_));
      break;
    case kLzma2:
      streams_.push_back(make_lzma2(input, props, size, budget_));
      break;
    case kPpmd:
      streams_.push_back(make_ppmd(input, props, size, budget_));
      break;
    case kAes: {
      if (keys_ == nullptr) unsupported("encrypted data where none is expected");
      const AesProperties properties = parse_aes_properties(props);
      // The key is wiped on both paths, after make_aes returns or throws.
      AesKey key = keys_->key_for(properties);
      try {
        streams_.push_back(make_aes(input, properties, key, size, budget_));
      } catch (...) {
        wipe(key.data(), key.size());
        throw;
      }
      wipe(key.data(), key.size());
      break;
    }
    default:
      // Methods neither listed above nor recognised as filters are refused as unsupported.
      if (!is_filter_method(coder.method)) unsupported("compression method not supported");
      streams_.push_back(make_filter(input, coder.method, props, size, budget_));
      break;
  }
  return *streams_.back();
}

}  // namespace qvx
