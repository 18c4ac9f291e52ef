#pragma once
// Decoding ahead on a second thread. Extracting a block spends its time in
// two places: the decoders, and the file system that takes the output (file
// creation, writes, renames). A read-ahead stream runs the decoders of a
// block on a thread of its own, a few pieces ahead of the consumer, so that
// both go on at once on a machine with more than one processor.
//
// The consumer sees the same bytes, in the same pieces' order, and the same
// errors at the same place in the data: an error the decoders meet is
// reported once the consumer has taken everything decoded before it. Data
// decoded ahead that the consumer never asks for is dropped with its errors.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qvx/streams.h"

namespace qvx {

constexpr std::size_t kReadAheadPiece = std::size_t{1} << 20;

// Whether reading ahead pays off for a block of `size` bytes on this machine:
// more than one processor, and more than one piece of data.
bool read_ahead_pays(std::uint64_t size);

// A stream of `input`'s `size` bytes, decoded ahead by a thread that takes
// `input` over until the stream is destroyed or finished: nobody else may use
// `input` (or the streams it reads) meanwhile. `pieces` pieces of
// `piece_size` bytes are in flight, taken from `budget`; null when the
// budget cannot give them. The stream must be destroyed before `input`.
std::unique_ptr<Stream> make_read_ahead(Stream& input, std::uint64_t size, MemoryBudget& budget,
                                        std::size_t piece_size, std::size_t pieces = 3);

}  // namespace qvx
