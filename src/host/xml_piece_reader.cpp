#include "host/xml_piece_reader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::host {

// Pieces waiting for their turn, read by the workers (and by the caller when it would wait).
class XmlPieceReader::Pool {
 public:
  Pool(unsigned flags, unsigned threads, const ReadPiece& read)
      : flags_(flags), threads_(threads), read_(read) {}
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  void Add(std::string text, std::size_t piece) {
    auto job = std::make_unique<Job>();
    job->text = std::move(text);
    job->piece = piece;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
      // The caller reads the first piece when nobody has started it: `threads_` at most at
      // once, each holding the tree of a piece.
      if (threads_ > 1 && workers_.empty() && jobs_.size() > 1) {
        for (unsigned i = 1; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
      }
    }
    wake_.notify_one();
  }

  // Pieces added and not yet taken; taking waits for them beyond this number.
  std::size_t pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
  }
  std::size_t ahead() const { return threads_ > 1 ? std::size_t{threads_} : 0; }

  // Joins the first piece once it is read; false when it does not parse.
  bool TakeFront(const JoinPiece& join) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      Job& front = *jobs_.front();
      if (!front.taken) {
        front.taken = true;
        lock.unlock();
        Do(front);
        lock.lock();
        front.done = true;
      }
      done_.wait(lock, [&] { return front.done; });
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (!job->parsed) return false;
    if (job->error) std::rethrow_exception(job->error);
    pugi::xml_document doc;
    const Reparse again = [&]() -> pugi::xml_node {
      doc.reset();
      doc.load_buffer(job->text.data(), job->text.size(), flags_ | pugi::parse_fragment,
                      pugi::encoding_utf8);
      return doc;
    };
    join(std::move(job->result), job->piece, again);
    return true;
  }

 private:
  struct Job {
    std::string text;
    std::size_t piece = 0;
    std::unique_ptr<Result> result;
    std::exception_ptr error;
    bool parsed = false;
    bool taken = false;
    bool done = false;
  };

  void Do(Job& job) {
    pugi::xml_document doc;
    job.parsed = static_cast<bool>(doc.load_buffer(
        job.text.data(), job.text.size(), flags_ | pugi::parse_fragment, pugi::encoding_utf8));
    if (!job.parsed) return;
    try {
      job.result = read_(doc, job.piece);
    } catch (...) {
      job.error = std::current_exception();
    }
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Job* job = nullptr;
      wake_.wait(lock, [&] {
        if (stop_) return true;
        for (const auto& j : jobs_) {
          if (!j->taken) {
            job = j.get();
            return true;
          }
        }
        return false;
      });
      if (stop_) return;
      job->taken = true;
      lock.unlock();
      Do(*job);
      lock.lock();
      job->done = true;
      done_.notify_all();
    }
  }

  const unsigned flags_;
  const unsigned threads_;
  const ReadPiece& read_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a piece to read, or stop
  std::condition_variable done_;  // a piece read
  std::deque<std::unique_ptr<Job>> jobs_;
  std::vector<std::thread> workers_;
  bool stop_ = false;
};

XmlPieceReader::XmlPieceReader(Package::Reader& reader, std::string_view container,
                               std::string_view item, std::size_t pieceSize)
    : reader_(reader), container_(container), item_(item), pieceSize_(pieceSize) {}

std::string XmlPieceReader::Next() {
  const auto take = [this] {
    asked_ += pieceSize_;
    return [&reader = reader_, end = asked_] { return std::string(reader.Take(end)); };
  };
  if (reader_.size() < 2 * pieceSize_) return take()();
  // The reader is used by one thread at a time: the next stretch is asked for only once the
  // last one has come.
  std::string more = ahead_.valid() ? ahead_.get() : take()();
  if (!more.empty()) ahead_ = std::async(std::launch::async, take());
  return more;
}

bool XmlPieceReader::Fill() {
  const std::string more = Next();
  if (more.empty()) return false;
  window_.append(more);
  if (kept_ != nullptr) kept_->append(more);
  read_ += more.size();
  return true;
}

bool XmlPieceReader::Run(
    unsigned flags, const std::function<void(pugi::xml_node fragment, std::size_t piece)>& visit) {
  const ReadPiece read = [&](pugi::xml_node fragment, std::size_t piece) {
    visit(fragment, piece);
    return std::unique_ptr<Result>();
  };
  return Run(flags, 1, read, [](std::unique_ptr<Result>, std::size_t, const Reparse&) {});
}

bool XmlPieceReader::Run(unsigned flags, unsigned threads, const ReadPiece& read,
                         const JoinPiece& join) {
  if (!Fill() || !XmlChunks::IsUtf8(window_)) return false;
  std::size_t contentBegin = 0;
  while (!XmlChunks::FindOpen(window_, container_, contentBegin, prefix_)) {
    if (!Fill()) return false;
  }
  const std::string& prefix = prefix_;
  const std::string head = window_.substr(0, contentBegin);
  const std::string pre = prefix.empty() ? "" : prefix + ":";
  const std::string closeTag = "</" + pre + container_;
  const std::string itemEnd = "</" + pre + item_;
  std::vector<std::size_t> bounds{contentBegin};
  if (window_[contentBegin - 2] == '/') {
    // One empty piece, as XmlChunks gives for an empty container.
    bounds.push_back(contentBegin);
    pugi::xml_document empty;
    join(read(empty, 0), 0, [&]() -> pugi::xml_node { return empty; });
    while (Fill()) {
    }
    skeleton_ = window_;
    chunks_ = XmlChunks::FromBounds(prefix, std::move(bounds));
    return true;
  }
  std::size_t start = contentBegin - windowStart_;
  // Where the search for the container's end tag goes on: each byte is looked at once.
  std::size_t searched = start;
  Pool pool(flags, threads, read);
  for (std::size_t piece = 0;; ++piece) {
    std::size_t close = std::string::npos, cut = std::string::npos;
    for (;;) {
      const std::string_view window(window_);
      close = window.find(closeTag, searched);
      if (close == std::string::npos && window.size() >= closeTag.size()) {
        searched = std::max(searched, window.size() - closeTag.size() + 1);
      }
      const std::size_t limit = close == std::string::npos ? window.size() : close;
      if (start + pieceSize_ < limit)
        cut = XmlChunks::CutAfter(window, itemEnd, start + pieceSize_, limit);
      if (cut != std::string::npos || close != std::string::npos) break;
      if (!Fill()) return false;
    }
    const std::size_t end = cut != std::string::npos ? cut : close;
    // A piece from the window's start takes the window and only what follows it is copied
    // back (about half the bytes a copy and an erase would move); the last piece is copied,
    // as the skeleton needs the window whole.
    const bool taken = cut != std::string::npos && start == 0;
    if (taken) {
      std::string rest = window_.substr(end);
      std::string text = std::move(window_);
      text.resize(end);
      window_ = std::move(rest);
      pool.Add(std::move(text), piece);
    } else {
      pool.Add(window_.substr(start, end - start), piece);
    }
    while (pool.pending() > pool.ahead()) {
      if (!pool.TakeFront(join)) return false;
    }
    bounds.push_back(windowStart_ + end);
    if (cut == std::string::npos) {
      while (pool.pending() > 0) {
        if (!pool.TakeFront(join)) return false;
      }
      while (Fill()) {
      }
      skeleton_ = head + window_.substr(end);
      chunks_ = XmlChunks::FromBounds(prefix, std::move(bounds));
      return true;
    }
    // What is parsed is dropped: the window holds about two pieces at most.
    if (!taken) window_.erase(0, end);
    windowStart_ += end;
    searched -= std::min(searched, end);
    start = 0;
  }
}

}  // namespace orv::host
