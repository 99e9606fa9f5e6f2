// Output written to a descriptor (standard output, or a file made for the command), where the
// first failed or short write is kept with the system's reason, so that the command can end on
// it rather than pass a cut output for a whole one.
#ifndef LAT_DATA_OUTPUT_STREAM_H_
#define LAT_DATA_OUTPUT_STREAM_H_

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace lat {

// Why a write failed, in the system's words, for a message that names the file; error_number
// is errno.
std::string WriteFailureText(int error_number);

// A buffer in front of a descriptor it does not own. After the first failure every write
// fails at once (the stream goes bad) and error() holds the errno of that failure.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // 0 while every write went through.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool Drain();
  bool WriteAll(const char* bytes, size_t size);

  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

// Standard output through a DescriptorOutput, from the first call on (before anything is
// written to std::cout). At the end of a run, EndStandardOutput flushes it; when a write
// failed, "NAME: kan ikke skrive til standard ut: REASON" goes to err, and a status of 0
// becomes 1.
void CheckStandardOutput();
int EndStandardOutput(std::string_view name, int status, std::ostream& err);

}  // namespace lat

#endif  // LAT_DATA_OUTPUT_STREAM_H_
