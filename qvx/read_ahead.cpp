#include "qvx/read_ahead.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qvx {

namespace {

// The pieces form a ring: the decoding thread fills the one after the last
// filled piece while the consumer uses the oldest. A piece handed to the
// consumer stays filled until the consumer asks for the next one, so the
// decoding thread never writes into data the consumer still reads.
class ReadAheadStream final : public Stream {
 public:
  ReadAheadStream(Stream& input, std::uint64_t size, std::size_t piece_size, std::size_t pieces)
      : Stream(size), input_(input), piece_size_(piece_size), pieces_(pieces) {
    // Not zeroed: a piece is always written before it is read.
    for (Piece& piece : pieces_) piece.data.reset(new std::uint8_t[piece_size]);
    worker_ = std::thread([this] { decode(); });
  }

  ~ReadAheadStream() override { stop(); }

  void finish() override {
    // Everything was taken, so the decoding thread has ended; the input's
    // end is checked here, on the consumer's thread.
    stop();
    finish_input(input_);
  }

 protected:
  std::span<const std::uint8_t> produce(std::uint64_t) override {
    std::unique_lock lock(mutex_);
    if (holding_) {
      holding_ = false;
      --filled_;
      oldest_ = (oldest_ + 1) % pieces_.size();
      changed_.notify_all();
    }
    changed_.wait(lock, [this] { return filled_ > 0 || error_ || decoded_all_; });
    if (filled_ == 0) {
      if (error_) std::rethrow_exception(error_);
      data_error("data ends early");
    }
    holding_ = true;
    const Piece& piece = pieces_[oldest_];
    return {piece.data.get(), piece.size};
  }

 private:
  struct Piece {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
  };

  void decode() noexcept {
    std::uint64_t left = size();
    while (left > 0) {
      std::size_t next = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || filled_ < pieces_.size(); });
        if (stopping_) return;
        next = (oldest_ + filled_) % pieces_.size();
      }
      Piece& piece = pieces_[next];
      std::exception_ptr error;
      try {
        fill(piece, static_cast<std::size_t>(std::min<std::uint64_t>(left, piece_size_)));
      } catch (...) {
        error = std::current_exception();
      }
      // What was decoded before an error goes to the consumer first, so that
      // the error shows where decoding in step would have shown it.
      const std::lock_guard lock(mutex_);
      if (piece.size > 0) ++filled_;
      left -= piece.size;
      decoded_all_ = left == 0;
      error_ = error;
      changed_.notify_all();
      if (error) return;
    }
  }

  void fill(Piece& piece, std::size_t want) {
    piece.size = 0;
    while (piece.size < want) {
      const std::span<const std::uint8_t> in = input_.look();
      if (in.empty()) data_error("data ends early");
      const std::size_t take = std::min(in.size(), want - piece.size);
      std::memcpy(piece.data.get() + piece.size, in.data(), take);
      input_.skip(take);
      piece.size += take;
    }
  }

  void stop() noexcept {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
  }

  Stream& input_;
  const std::size_t piece_size_;
  std::vector<Piece> pieces_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t oldest_ = 0;  // the piece the consumer takes next (or holds)
  std::size_t filled_ = 0;  // filled pieces from oldest_ on, the held one included
  bool holding_ = false;
  bool decoded_all_ = false;
  bool stopping_ = false;
  std::exception_ptr error_;
  std::thread worker_;  // last: starts once everything above is ready
};

}  // namespace

bool read_ahead_pays(std::uint64_t size) {
  return std::thread::hardware_concurrency() > 1 && size > kReadAheadPiece;
}

std::unique_ptr<Stream> make_read_ahead(Stream& input, std::uint64_t size, MemoryBudget& budget,
                                        std::size_t piece_size, std::size_t pieces) {
  pieces = std::max<std::size_t>(pieces, 2);
  const std::uint64_t bytes = static_cast<std::uint64_t>(piece_size) * pieces;
  if (!budget.try_take(bytes)) return nullptr;
  try {
    return std::make_unique<ReadAheadStream>(input, size, piece_size, pieces);
  } catch (...) {
    // No pieces or no thread: the block is decoded in step, and its decoders
    // may still have the memory the pieces would have used.
    budget.give_back(bytes);
    throw;
  }
}

}  // namespace qvx
