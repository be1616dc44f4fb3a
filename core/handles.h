// Owners of what a stream record holds: blocks from malloc (texts, colour
// maps), the output file and the plot buffer's file. Each thing has one
// owner: the owners are not copyable, they move, and their destructors
// release what they hold.
#ifndef VX_CORE_HANDLES_H
#define VX_CORE_HANDLES_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// A block from malloc (a colour map), released with free. It reads as the
// pointer it holds.
template <typename T>
class VxMallocPtr {
 public:
  VxMallocPtr() = default;
  ~VxMallocPtr() { std::free(p_); }
  VxMallocPtr(const VxMallocPtr&) = delete;
  VxMallocPtr& operator=(const VxMallocPtr&) = delete;
  VxMallocPtr(VxMallocPtr&& other) noexcept : p_(other.release()) {}
  VxMallocPtr& operator=(VxMallocPtr&& other) noexcept {
    reset(other.release());
    return *this;
  }
  // Takes over a block from malloc; null releases the one held.
  VxMallocPtr& operator=(T* p) {
    reset(p);
    return *this;
  }
  void reset(T* p = nullptr) {
    if (p == p_) return;
    std::free(p_);
    p_ = p;
  }
  // Gives the block up without releasing it (after a realloc of it).
  T* release() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  T* get() const { return p_; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

// A text from malloc (vxP_strdup), released with free; null when unset. It
// reads as a constant C string, so that nothing frees it behind its back.
class VxText {
 public:
  VxText() = default;
  VxText(const VxText&) = delete;
  VxText& operator=(const VxText&) = delete;
  VxText(VxText&&) noexcept = default;
  VxText& operator=(VxText&&) noexcept = default;
  // Takes over a text from malloc; null releases the one held.
  VxText& operator=(char* text) {
    text_.reset(text);
    return *this;
  }
  const char* get() const { return text_.get(); }
  operator const char*() const { return text_.get(); }
  operator char*() const = delete;
  explicit operator bool() const { return text_.get() != nullptr; }
  friend bool operator==(const VxText& a, std::nullptr_t) { return !a.get(); }
  friend bool operator!=(const VxText& a, std::nullptr_t) { return a.get(); }
  friend bool operator==(const VxText& a, const VxText& b) { return a.get() == b.get(); }
  friend bool operator!=(const VxText& a, const VxText& b) { return a.get() != b.get(); }

 private:
  VxMallocPtr<char> text_;
};

// An output file. A stream owns the file it opened and closes it; a file it
// was lent (standard output, a caller's file) is only let go. Assigning a
// FILE* lends it; adopt() hands one over.
//
// A file written in place of another (adopt_replacing) is a new file beside
// its target: close() renames it over the target once everything reached
// it, and otherwise removes it, so that a failed save leaves the target as
// it was. One that is let go without close() (the owner destroyed or given
// another file, as when an error unwinds) is unfinished and removed.
class VxFile {
 public:
  VxFile() = default;
  ~VxFile() { drop(); }
  VxFile(const VxFile&) = delete;
  VxFile& operator=(const VxFile&) = delete;
  VxFile(VxFile&& other) noexcept { take(other); }
  VxFile& operator=(VxFile&& other) noexcept {
    if (this != &other) {
      drop();
      take(other);
    }
    return *this;
  }
  // Lends the file (null: none); the one held before is let go.
  VxFile& operator=(FILE* file) {
    drop();
    file_ = file;
    return *this;
  }
  // Hands the file over: it is closed with this owner.
  void adopt(FILE* file) {
    drop();
    file_ = file;
    owned_ = file != nullptr;
  }
  // Hands over file, open on the new file temp that is to replace target.
  void adopt_replacing(FILE* file, std::string temp, std::string target);
  // The output is incomplete: closing drops a replacing file and leaves
  // its target as it was.
  void fail() { failed_ = true; }
  // Gives the file up, open, to whoever takes it next. A replacing file
  // is then never finished: its new file is removed, its target left alone.
  FILE* release();
  // Closes an owned file (0, or EOF with errno set: for a replacing file
  // also when it could not be finished and renamed, or was failed), lets go
  // of a lent one (0).
  int close();
  bool owned() const { return owned_; }
  FILE* get() const { return file_; }
  operator FILE*() const { return file_; }

 private:
  // Lets go of the file held: closes an owned one, removes an unfinished
  // replacing one.
  void drop() {
    failed_ = true;
    close();
  }
  void take(VxFile& other) {
    file_ = other.file_;
    owned_ = other.owned_;
    failed_ = other.failed_;
    temp_ = std::move(other.temp_);
    target_ = std::move(other.target_);
    other.file_ = nullptr;
    other.owned_ = false;
    other.failed_ = false;
    other.temp_.clear();
    other.target_.clear();
  }
  FILE* file_ = nullptr;
  bool owned_ = false;
  bool failed_ = false;  // replacing: drop the new file when closing
  std::string temp_;     // replacing: the new file's name, else empty
  std::string target_;   // replacing: the name it is renamed to
};

// The plot buffer's temporary file and the stdio buffer it writes through.
// The stream that made it owns it; a copy of that stream (vxcpstrm) borrows
// it, and the borrowed reference reads as null once the owner has closed
// the file, so that the copy never reaches a closed file.
class VxBufferFile {
 public:
  VxBufferFile() = default;
  ~VxBufferFile() { close(); }
  VxBufferFile(const VxBufferFile&) = delete;
  VxBufferFile& operator=(const VxBufferFile&) = delete;
  VxBufferFile(VxBufferFile&&) noexcept = default;
  VxBufferFile& operator=(VxBufferFile&& other) noexcept {
    if (this != &other) {
      close();
      open_ = std::move(other.open_);
      borrowed_ = std::move(other.borrowed_);
      file_ = other.file_;
      other.file_ = nullptr;
    }
    return *this;
  }
  // Owns file, which writes through block (null: stdio's own buffer).
  void adopt(FILE* file, std::unique_ptr<char[]> block) {
    close();
    if (!file) return;
    open_ = std::make_shared<Open>(file, std::move(block));
    file_ = file;
  }
  // Refers to the file that owner holds, without owning it.
  void borrow(const VxBufferFile& owner) {
    close();
    borrowed_ = owner.open_ ? std::weak_ptr<Open>(owner.open_) : owner.borrowed_;
    file_ = owner.get();
  }
  // The owner closes the file (what is still buffered is dropped: nothing
  // reads it again) and every borrowed reference becomes null; a borrower
  // only lets go.
  void close() {
    open_.reset();
    borrowed_.reset();
    file_ = nullptr;
  }
  bool owned() const { return open_ != nullptr; }
  FILE* get() const {
    if (open_) return file_;
    return borrowed_.expired() ? nullptr : file_;
  }
  operator FILE*() const { return get(); }

 private:
  struct Open {
    Open(FILE* f, std::unique_ptr<char[]> b) : file(f), block(std::move(b)) {}
    ~Open();
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    FILE* file;
    std::unique_ptr<char[]> block;  // declared after file: freed after the file is closed
  };
  std::shared_ptr<Open> open_;    // held by the owner only
  std::weak_ptr<Open> borrowed_;  // a copy's reference
  FILE* file_ = nullptr;
};

#endif  // VX_CORE_HANDLES_H
