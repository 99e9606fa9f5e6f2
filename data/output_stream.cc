#include "data/output_stream.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <iostream>

namespace lat {
namespace {

constexpr size_t kBufferSize = size_t{64} << 10;

// A write of up to a gigabyte: the size a write takes on every system.
long WriteSome(int fd, const char* bytes, size_t size) {
  constexpr size_t kMost = size_t{1} << 30;
  const size_t piece = size < kMost ? size : kMost;
#ifdef _WIN32
  return _write(fd, bytes, static_cast<unsigned>(piece));
#else
  return static_cast<long>(::write(fd, bytes, piece));
#endif
}

}  // namespace

std::string WriteFailureText(int error_number) {
  return std::strerror(error_number);
}

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
  buffer_.resize(kBufferSize);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() {
  Drain();
}

bool DescriptorOutput::WriteAll(const char* bytes, size_t size) {
  while (size > 0 && error_ == 0) {
    const long n = WriteSome(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;  // a write of nothing: no room for anything
      break;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return error_ == 0;
}

bool DescriptorOutput::Drain() {
  const size_t used = static_cast<size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return WriteAll(buffer_.data(), used);
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

std::streamsize DescriptorOutput::xsputn(const char* s, std::streamsize n) {
  if (error_ != 0) return 0;
  const auto size = static_cast<size_t>(n);
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
  }
  if (!Drain()) return 0;
  if (size < buffer_.size()) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
  } else if (!WriteAll(s, size)) {  // large pieces go past the buffer
    return 0;
  }
  return n;
}

int DescriptorOutput::sync() {
  return Drain() ? 0 : -1;
}

namespace {

DescriptorOutput*& StandardOutput() {
  static DescriptorOutput* output = nullptr;
  return output;
}

}  // namespace

void CheckStandardOutput() {
  if (StandardOutput() != nullptr) return;
  // Never destroyed: the stream is flushed at the very end of the process as well.
  StandardOutput() = new DescriptorOutput(1);
  std::cout.rdbuf(StandardOutput());
}

int EndStandardOutput(std::string_view name, int status, std::ostream& err) {
  std::cout.flush();
  const DescriptorOutput* output = StandardOutput();
  if (output == nullptr || output->error() == 0) return status;
  err << name << ": kan ikke skrive til standard ut: " << WriteFailureText(output->error()) << "\n";
  return status == 0 ? 1 : status;  // 1: the output could not be written
}

}  // namespace lat
