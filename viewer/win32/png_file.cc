#include "viewer/win32/png_file.h"

#include "viewer/win32/system.h"

#include <wincodec.h>

#include <ostream>

#include "data/output_stream.h"

namespace lat {
namespace {

// Releases a COM interface when it goes.
template <typename T>
class Held {
 public:
  ~Held() {
    if (p_) p_->Release();
  }
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// The picture encoded into stream, in memory.
bool Encode(IStream* stream, int32_t width, int32_t height, const uint32_t* pixels,
            int32_t stride) {
  Held<IWICImagingFactory> factory;
  Held<IWICBitmapEncoder> encoder;
  Held<IWICBitmapFrameEncode> frame;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.out()))) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.out(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(width, height))) {
    return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGR) return false;
  const UINT bytes = static_cast<UINT>(stride) * static_cast<UINT>(height);
  auto* data = reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels));
  return SUCCEEDED(frame->WritePixels(height, stride, bytes, data)) && SUCCEEDED(frame->Commit()) &&
         SUCCEEDED(encoder->Commit());
}

// The bytes of the memory stream, written whole through fd.
bool WriteStream(IStream* stream, int fd) {
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream, &memory))) return false;
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  const auto* bytes = static_cast<const char*>(GlobalLock(memory));
  if (bytes == nullptr) return false;
  DescriptorOutput out(fd);
  std::ostream sink(&out);
  sink.write(bytes, static_cast<std::streamsize>(stat.cbSize.QuadPart));
  sink.flush();
  GlobalUnlock(memory);
  return out.error() == 0;
}

}  // namespace

bool WritePng(int fd, int32_t width, int32_t height, const uint32_t* pixels, int32_t stride) {
  if (width <= 0 || height <= 0 || !pixels) return false;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IStream* stream = nullptr;
  bool written = SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  written = written && Encode(stream, width, height, pixels, stride) && WriteStream(stream, fd);
  if (stream != nullptr) stream->Release();
  if (SUCCEEDED(com)) CoUninitialize();
  return written;
}

}  // namespace lat
