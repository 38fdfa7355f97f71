#include "host/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/object_model.h"

namespace orv::host {

namespace {

// How far deflate looks back: the dictionary a block is primed with.
constexpr std::size_t kWindow = std::size_t{32} << 10;

// Level 6 searches 128 matches deep; on worksheet XML, whose rows repeat the same few tags and
// attributes, 16 deep with lazy matching up to 32 bytes costs half the time for a stream about
// 1.5 % larger than level 6's (44.6 MB of generated sheet: 7.93 MB against 7.81 MB, 0.33 s
// against 0.74 s of CPU), well below what the producers of workbooks store.
constexpr int kGoodLength = 8;
constexpr int kMaxLazy = 32;
constexpr int kNiceLength = 48;
constexpr int kMaxChain = 16;

struct Block {
  std::string dictionary;  // the text before the block, up to kWindow bytes
  std::string text;
  bool last = false;
  // Filled by the compressing thread.
  std::string out;
  std::uint32_t crc = 0;
  std::uint64_t length = 0;
  std::string error;
  bool taken = false;  // a thread compresses it
  bool done = false;
};

// One deflate state, reused from block to block.
class Compressor {
 public:
  Compressor() {
    if (deflateInit2(&stream_, ParallelDeflate::kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
      stream_.state = nullptr;
    }
  }
  ~Compressor() {
    if (stream_.state != nullptr) deflateEnd(&stream_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  void Run(Block& block) {
    block.length = block.text.size();
    block.crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(block.text.data()), block.text.size()));
    // A reset takes the level's search parameters again, so they are tuned after it.
    if (stream_.state == nullptr || deflateReset(&stream_) != Z_OK ||
        deflateTune(&stream_, kGoodLength, kMaxLazy, kNiceLength, kMaxChain) != Z_OK) {
      block.error = "the compressor cannot be started";
      return;
    }
    if (!block.dictionary.empty() &&
        deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(block.dictionary.data()),
                             static_cast<uInt>(block.dictionary.size())) != Z_OK) {
      block.error = "the compressor refuses its dictionary";
      return;
    }
    block.out.resize(deflateBound(&stream_, block.text.size()) + 64);
    stream_.next_in = reinterpret_cast<Bytef*>(block.text.data());
    stream_.avail_in = static_cast<uInt>(block.text.size());
    std::size_t written = 0;
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(block.out.data() + written);
      stream_.avail_out = static_cast<uInt>(block.out.size() - written);
      const int result = deflate(&stream_, flush);
      written = block.out.size() - stream_.avail_out;
      if (result == Z_STREAM_ERROR) {
        block.error = "the compressor failed";
        return;
      }
      const bool complete =
          block.last ? result == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out > 0;
      if (complete) break;
      block.out.resize(block.out.size() * 2);
    }
    block.out.resize(written);
    std::string().swap(block.text);
    std::string().swap(block.dictionary);
  }

 private:
  z_stream stream_{};
};

}  // namespace

class ParallelDeflate::Impl {
 public:
  Impl(Producer producer, unsigned threads)
      : producer_(std::move(producer)), threads_(ThreadsFor(threads)) {}

  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  std::string_view Next() {
    current_.reset();
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!blocks_.empty() && blocks_.front()->done) {
          current_ = std::move(blocks_.front());
          blocks_.pop_front();
          lock.unlock();
          if (!current_->error.empty()) {
            throw HostError("Deflating a worksheet failed: " + current_->error);
          }
          crc_ = static_cast<std::uint32_t>(
              crc32_combine(crc_, current_->crc, static_cast<z_off_t>(current_->length)));
          size_ += current_->length;
          return current_->out;
        }
      }
      if (!produced_ && Pending() < 2 * threads_ + 1) {
        MakeBlock();
        continue;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      if (blocks_.empty()) return {};
      Block& front = *blocks_.front();
      if (!front.taken) {
        // Nobody has started it: compressed here rather than waited for.
        front.taken = true;
        lock.unlock();
        own_.Run(front);
        lock.lock();
        front.done = true;
        continue;
      }
      done_.wait(lock, [&] { return front.done; });
    }
  }

  std::uint32_t crc() const { return crc_; }
  std::uint64_t size() const { return size_; }

 private:
  std::size_t Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_.size();
  }

  // Cuts the next block from the producer's text: blocks of exactly kBlockSize bytes, then a
  // shorter (maybe empty) last one.
  void MakeBlock() {
    while (carry_.size() < kBlockSize && !producerDone_) {
      if (!producer_(carry_)) producerDone_ = true;
    }
    auto block = std::make_unique<Block>();
    block->dictionary = tail_;
    if (carry_.size() >= kBlockSize) {
      block->text.assign(carry_, 0, kBlockSize);
      carry_.erase(0, kBlockSize);
    } else {
      block->text.swap(carry_);
      block->last = true;
      produced_ = true;
    }
    // Only full blocks have a block after them, and a full block is longer than the window.
    const std::size_t keep = std::min(kWindow, block->text.size());
    tail_.assign(block->text, block->text.size() - keep, keep);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      blocks_.push_back(std::move(block));
      if (threads_ > 1 && workers_.empty() && blocks_.size() > 1) {
        for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
      }
    }
    wake_.notify_one();
  }

  void Work() {
    Compressor compressor;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Block* block = nullptr;
      wake_.wait(lock, [&] {
        if (stop_) return true;
        for (const auto& b : blocks_) {
          if (!b->taken) {
            block = b.get();
            return true;
          }
        }
        return false;
      });
      if (stop_) return;
      block->taken = true;
      lock.unlock();
      compressor.Run(*block);
      lock.lock();
      block->done = true;
      done_.notify_all();
    }
  }

  Producer producer_;
  const unsigned threads_;
  std::string carry_;  // text produced, not yet in a block
  std::string tail_;   // the last kWindow bytes of text put in blocks
  bool producerDone_ = false;
  bool produced_ = false;  // the last block is made
  Compressor own_;
  std::unique_ptr<Block> current_;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;               // a block to compress, or stop
  std::condition_variable done_;               // a block compressed
  std::deque<std::unique_ptr<Block>> blocks_;  // in order, until handed out
  std::vector<std::thread> workers_;
  bool stop_ = false;
};

ParallelDeflate::ParallelDeflate(Producer producer, unsigned threads)
    : impl_(std::make_unique<Impl>(std::move(producer), threads)) {}

ParallelDeflate::~ParallelDeflate() = default;

std::string_view ParallelDeflate::Next() { return impl_->Next(); }
std::uint32_t ParallelDeflate::crc() const { return impl_->crc(); }
std::uint64_t ParallelDeflate::size() const { return impl_->size(); }

unsigned ParallelDeflate::ThreadsFor(unsigned threads) {
  if (threads != 0) return threads;
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace orv::host
