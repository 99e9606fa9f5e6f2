#include "viewer/win32/png_file.h"

#include "viewer/win32/system.h"

#include <wincodec.h>

#include "common/native_file.h"
#include "common/wide_text.h"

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

// *opened once the file has been made (emptied) for the picture.
bool Encode(const std::wstring& path, int32_t width, int32_t height, const uint32_t* pixels,
            int32_t stride, bool* opened) {
  Held<IWICImagingFactory> factory;
  Held<IWICStream> stream;
  Held<IWICBitmapEncoder> encoder;
  Held<IWICBitmapFrameEncode> frame;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.out()))) ||
      FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) {
    return false;
  }
  *opened = true;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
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

}  // namespace

bool WritePng(const Text& path, int32_t width, int32_t height, const uint32_t* pixels,
              int32_t stride) {
  if (width <= 0 || height <= 0 || !pixels) return false;
  // Made (or emptied) as a plain file first: a device, pipe or link at the name is refused.
  std::FILE* file = nullptr;
  if (OpenNativeFile(path, false, &file) != 0) return false;
  CloseNativeFile(file);
  bool opened = true;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring wide = WideText(path);
  const bool written = Encode(wide, width, height, pixels, stride, &opened);
  if (!written && opened) DeleteFileW(wide.c_str());
  if (SUCCEEDED(com)) CoUninitialize();
  return written;
}

}  // namespace lat
