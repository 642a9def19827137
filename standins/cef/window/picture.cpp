#include "window/picture.h"

#include "support/win32.h"

#include <wincodec.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

constexpr UINT kMaxSide = 16'384;

// The codecs are reached through COM alone: an imported windowscodecs.dll would be looked for beside the program first.
ComPtr<IWICBitmapSource> OpenPixels(std::string_view png) {
  auto* bytes = reinterpret_cast<BYTE*>(const_cast<char*>(png.data()));
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> pixels;
  // The first factory's class is the one that every Windows version has.
  const bool opened =
      SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromMemory(bytes, png.size())) &&
      SUCCEEDED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder)) &&
      SUCCEEDED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&pixels)) &&
      SUCCEEDED(pixels->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom));
  return opened ? pixels : nullptr;
}

}  // namespace

std::optional<Picture> DecodePng(std::string_view png) {
  const ComPtr<IWICBitmapSource> source = OpenPixels(png);
  UINT width = 0;
  UINT height = 0;
  if (!source || FAILED(source->GetSize(&width, &height)) || width > kMaxSide || height > kMaxSide) return std::nullopt;
  Picture picture{static_cast<int>(width), static_cast<int>(height), std::vector<uint32_t>(width * height)};
  const UINT stride = width * sizeof(uint32_t);
  if (FAILED(source->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(picture.pixels.data()))))
    return std::nullopt;
  return picture;
}
