#include "common/terminal.h"

#include <unistd.h>
#include <array>
#include <iostream>

#include "common/console_text.h"

namespace lat {
namespace {

constexpr char kShownForControl = '?';

// The length of the UTF-8 character a lead byte begins; 0 for a byte that begins none.
size_t CharacterLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A whole sequence of a lead and its continuation bytes: a character of its shortest form,
// no surrogate, within Unicode, and no C1 control.
bool Printable(std::string_view sequence) {
  char32_t c = static_cast<unsigned char>(sequence[0]) & (0x7F >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kShortest[sequence.size()] || c > 0x10FFFF) return false;
  return c >= 0xA0 && (c < 0xD800 || c > 0xDFFF);
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

std::streambuf*& ErrSink() {
  static std::streambuf* sink = nullptr;
  return sink;
}

}  // namespace

std::streambuf::int_type TerminalText::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  return Put(std::string_view(&c, 1)) ? ch : traits_type::eof();
}

std::streamsize TerminalText::xsputn(const char* s, std::streamsize n) {
  return Put(std::string_view(s, static_cast<size_t>(n))) ? n : 0;
}

int TerminalText::sync() {
  return sink_->pubsync();
}

// In pieces through a buffer of its own: a message of running out of memory must not need any.
bool TerminalText::Put(std::string_view bytes) {
  constexpr size_t kPiece = 512;
  std::array<char, kPiece + 8> piece;
  size_t used = 0;
  for (char c : bytes) {
    Take(static_cast<unsigned char>(c), piece.data(), &used);
    if (used >= kPiece && !Send(piece.data(), &used)) return false;
  }
  return Send(piece.data(), &used);
}

bool TerminalText::Send(const char* bytes, size_t* size) {
  const auto count = static_cast<std::streamsize>(*size);
  *size = 0;
  return sink_->sputn(bytes, count) == count;
}

void TerminalText::Take(unsigned char byte, char* out, size_t* used) {
  auto put = [&](std::string_view text) {
    for (char c : text) out[(*used)++] = c;
  };
  if (held_size_ == 1 && held_[0] == '\r') {
    held_size_ = 0;
    if (byte == '\n') {
      put("\r\n");
      return;
    }
    out[(*used)++] = kShownForControl;
  } else if (held_size_ > 0) {
    if (IsContinuation(byte)) {
      held_[held_size_++] = static_cast<char>(byte);
      if (held_size_ < length_) return;
      const std::string_view character(held_, held_size_);
      if (Printable(character)) {
        put(character);
      } else {
        out[(*used)++] = kShownForControl;
      }
      held_size_ = 0;
      return;
    }
    held_size_ = 0;  // cut short: the next byte starts afresh
    out[(*used)++] = kShownForControl;
  }
  if ((byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\t') {
    out[(*used)++] = static_cast<char>(byte);
  } else if (const size_t length = byte == '\r' ? 1 : CharacterLength(byte); length != 0) {
    held_[0] = static_cast<char>(byte);
    held_size_ = 1;
    length_ = length;
  } else {
    out[(*used)++] = kShownForControl;
  }
}

void GuardTerminalOutput() {
  if (ErrSink() != nullptr) return;
  ErrSink() = ConsoleOr(std::cerr.rdbuf(), STDERR_FILENO);
  // Never destroyed: the streams are flushed at the very end of the process.
  std::cerr.rdbuf(new TerminalText(ErrSink()));
  // Any value but 0 is a terminal: Windows's C library answers 64.
  if (isatty(STDOUT_FILENO) != 0) {
    std::cout.rdbuf(new TerminalText(ConsoleOr(std::cout.rdbuf(), STDOUT_FILENO)));
  }
}

std::ostream& UnguardedErr() {
  if (ErrSink() == nullptr) return std::cerr;
  static std::ostream* err = new std::ostream(ErrSink());
  return *err;
}

}  // namespace lat
