// Song notifications on Windows: the balloon of the tray icon
// (Shell_NotifyIcon NIF_INFO, which Windows 10 and 11 show as a toast), each
// in place of the one before, with the artwork as its large icon when the
// system's imaging component (WIC) reads it. Without an icon in the tray
// nothing is shown.
#include "host/desktop/notifications_win.h"

#include <wincodec.h>

#include <memory>

#include "host/desktop/notification_backend.h"
#include "host/desktop/tray_win.h"

namespace fenwa::presence {
namespace {

struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using Com = std::unique_ptr<T, Releaser>;

class BalloonNotifications final : public NotificationBackend {
 public:
  ~BalloonNotifications() override {
    if (icon_) DestroyIcon(icon_);
  }

  void show(const SongNotice& notice) override {
    HICON icon = notice.artwork.empty() ? nullptr : balloon_icon(notice.artwork);
    show_tray_balloon(notice, icon);
    // The balloon shown before is gone now: so may its icon be.
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
  }

 private:
  HICON icon_ = nullptr;
};

}  // namespace

HICON balloon_icon(const std::filesystem::path& file) {
  // The main thread's apartment; already set up there by the window backend.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory_pointer = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_pointer)))) {
    return nullptr;
  }
  const Com<IWICImagingFactory> factory(factory_pointer);
  IWICBitmapDecoder* decoder_pointer = nullptr;
  if (FAILED(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                &decoder_pointer))) {
    return nullptr;
  }
  const Com<IWICBitmapDecoder> decoder(decoder_pointer);
  IWICBitmapFrameDecode* frame_pointer = nullptr;
  if (FAILED(decoder->GetFrame(0, &frame_pointer))) return nullptr;
  const Com<IWICBitmapFrameDecode> frame(frame_pointer);
  IWICBitmapScaler* scaler_pointer = nullptr;
  if (FAILED(factory->CreateBitmapScaler(&scaler_pointer))) return nullptr;
  const Com<IWICBitmapScaler> scaler(scaler_pointer);
  IWICFormatConverter* converter_pointer = nullptr;
  if (FAILED(factory->CreateFormatConverter(&converter_pointer))) return nullptr;
  const Com<IWICFormatConverter> converter(converter_pointer);
  if (FAILED(scaler->Initialize(frame.get(), kBalloonIconSize, kBalloonIconSize, WICBitmapInterpolationModeFant)) ||
      FAILED(converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    return nullptr;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kBalloonIconSize;
  info.bmiHeader.biHeight = -kBalloonIconSize;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!colour) return nullptr;
  constexpr UINT kStride = kBalloonIconSize * 4;
  HICON icon = nullptr;
  if (SUCCEEDED(converter->CopyPixels(nullptr, kStride, kStride * kBalloonIconSize, static_cast<BYTE*>(bits)))) {
    // Every pixel drawn (the alpha says how much): an empty mask.
    static constexpr BYTE kEmptyMask[kBalloonIconSize / 8 * kBalloonIconSize] = {};
    HBITMAP mask = CreateBitmap(kBalloonIconSize, kBalloonIconSize, 1, 1, kEmptyMask);
    if (mask) {
      ICONINFO parts{TRUE, 0, 0, mask, colour};
      icon = CreateIconIndirect(&parts);
      DeleteObject(mask);
    }
  }
  DeleteObject(colour);
  return icon;
}

std::unique_ptr<NotificationBackend> make_platform_notifications() {
  return std::make_unique<BalloonNotifications>();
}

}  // namespace fenwa::presence
