// An open file descriptor, closed when it goes. Linux only.
#ifndef OPENVR_API_FILE_DESCRIPTOR_LINUX_H
#define OPENVR_API_FILE_DESCRIPTOR_LINUX_H

#include <unistd.h>

#include <utility>

namespace openvr_api::platform {

// Owns one descriptor, with -1 meaning none. A move hands it over and leaves -1 behind, and
// copying is deleted, so only one object closes it.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    // Without this check, a self-move would close the descriptor it then keeps.
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Any non-negative value counts as open, 0 included.
  explicit operator bool() const { return fd_ >= 0; }

 private:
  // Leaves fd_ unchanged: move assignment overwrites it right after.
  void Close() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }

  int fd_ = -1;
};

}  // namespace openvr_api::platform

#endif  // OPENVR_API_FILE_DESCRIPTOR_LINUX_H
