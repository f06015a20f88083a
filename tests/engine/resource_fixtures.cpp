/*
 * Builds the small test images the resource tests load, plus the expected pixels to compare
 * against. BMP and TGA files are assembled byte by byte, PNG comes from EncodePng, and JPEG comes
 * from libjpeg writing into memory. Premultiplied gives the 0xAARRGGBB values that loaded textures
 * should hold. ProgressWindow is a message-only window: its window procedure records every message
 * from WM_USER on except kPoke, and runs a callback for kPoke.
 */
#include "resource_fixtures.h"

#include <windows.h>

#include <cstdio>

#include <jpeglib.h>

#include "png_fixture.h"

namespace {

// Writes the low byte first (little-endian), as both BMP and TGA headers require.
void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low 16 bits first, then the high 16 bits; 0x12345678 becomes 78 56 34 12.
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

RgbaPicture SamplePicture() {
  // Six pixels in rows of three; the last pixel has alpha 0, the orange one alpha 128.
  return {3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,  //
                 255, 255, 255, 255, 255, 128, 0, 128, 10, 20, 30, 0}};
}

RgbaPicture Opaque(RgbaPicture picture) {
  // Starts at index 3 and steps by 4, so only the alpha bytes are touched.
  for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
  return picture;
}

std::vector<uint32_t> Premultiplied(const RgbaPicture& picture) {
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    const uint32_t a = picture.rgba[i + 3];
    // Rounds to nearest: orange 255,128,0 at alpha 128 gives (255*128+127)/255 = 128,
    // (128*128+127)/255 = 64 and 0, so the pixel becomes 0x80804000.
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    pixels.push_back(a << 24 | scale(picture.rgba[i]) << 16 | scale(picture.rgba[i + 1]) << 8 |
                     scale(picture.rgba[i + 2]));
  }
  return pixels;
}

std::string PngRgba(const RgbaPicture& picture) {
  return EncodePng(RgbaImage(picture.width, picture.height, picture.rgba));
}

std::string Bmp(const RgbaPicture& picture, int bits, bool topDown) {
  // BMP rows are padded to a multiple of 4 bytes. At width 3 and 24 bits, (72+31)/32*4 = 12, so 9
  // pixel bytes are followed by 3 zero bytes; at 32 bits a row is 12 bytes with no padding.
  const int stride = (picture.width * bits + 31) / 32 * 4;
  std::string pixels;
  for (int n = 0; n < picture.height; ++n) {
    // BMP stores the bottom row first unless the height is written as negative, so bottom-up files
    // walk the picture rows backwards.
    const int r = topDown ? n : picture.height - 1 - n;
    std::string row;
    for (int c = 0; c < picture.width; ++c) {
      const uint8_t* p = &picture.rgba[(r * picture.width + c) * 4];
      // Channels are written in blue, green, red order, with alpha last only at 32 bits.
      row += static_cast<char>(p[2]);
      row += static_cast<char>(p[1]);
      row += static_cast<char>(p[0]);
      if (bits == 32) row += static_cast<char>(p[3]);
    }
    row.resize(stride, '\0');
    pixels += row;
  }
  std::string file = "BM";
  // The file size counts the 54 header bytes (14 for the file header and 40 for the info header)
  // plus the pixel bytes; 54 is also the offset to the pixels.
  Put32(file, 54 + pixels.size());
  Put32(file, 0);
  Put32(file, 54);
  // 40 is the size of BITMAPINFOHEADER.
  Put32(file, 40);
  Put32(file, picture.width);
  // A negative height marks a top-down BMP.
  Put32(file, topDown ? -picture.height : picture.height);
  Put16(file, 1);
  Put16(file, bits);
  // Compression BI_RGB (0), image size, both resolutions and both colour counts, all zero.
  for (int i = 0; i < 6; ++i) Put32(file, 0);  // BI_RGB, sizes, resolutions, colours
  return file + pixels;
}

std::string Tga(const RgbaPicture& picture, int bits, bool topDown) {
  // A 12-byte TGA header in which only the image type, 2 (uncompressed true-colour), is non-zero;
  // the 12-character length keeps the embedded NUL bytes.
  std::string file("\0\0\2\0\0\0\0\0\0\0\0\0", 12);
  Put16(file, picture.width);
  Put16(file, picture.height);
  file += static_cast<char>(bits);
  // Bit 0x20 puts the origin at the top-left; the low bits give the alpha depth, 8 at 32 bits.
  file += static_cast<char>((topDown ? 0x20 : 0) | (bits == 32 ? 8 : 0));
  // TGA rows are written without padding, in the same bottom-up or top-down order as in the BMP
  // writer.
  for (int n = 0; n < picture.height; ++n) {
    const int r = topDown ? n : picture.height - 1 - n;
    for (int c = 0; c < picture.width; ++c) {
      const uint8_t* p = &picture.rgba[(r * picture.width + c) * 4];
      file += static_cast<char>(p[2]);
      file += static_cast<char>(p[1]);
      file += static_cast<char>(p[0]);
      if (bits == 32) file += static_cast<char>(p[3]);
    }
  }
  return file;
}

// jpeg_mem_dest allocates the output buffer; after compression the bytes are copied into a string
// and the buffer is released with free.
std::string Jpeg(const RgbaPicture& picture, bool grey) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  // Both sampling factors are forced to 1 so colour is stored at full resolution; this must follow
  // jpeg_set_defaults, which would otherwise reset them.
  for (int i = 0; i < info.num_components; ++i) {  // no chroma subsampling
    info.comp_info[i].h_samp_factor = 1;
    info.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row;
  // jpeg_write_scanlines advances next_scanline, so it also serves as the row index into the
  // picture.
  while (info.next_scanline < info.image_height) {
    row.clear();
    for (int c = 0; c < picture.width; ++c) {
      const uint8_t* p = &picture.rgba[(info.next_scanline * picture.width + c) * 4];
      if (grey) {
        // Grey JPEGs take the red byte of each pixel as the grey level.
        row.push_back(p[0]);
      } else {
        row.insert(row.end(), {p[0], p[1], p[2]});
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string file(reinterpret_cast<const char*>(buffer), size);
  free(buffer);
  return file;
}

// Registration fails once the class already exists and the result is not checked, so later
// instances reuse the class. HWND_MESSAGE makes the window message-only, and this is passed as the
// creation parameter for Procedure to store.
ProgressWindow::ProgressWindow(std::function<void()> onPoke) : onPoke_(std::move(onPoke)) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ResourceProgressWindow";
  RegisterClassA(&windowClass);
  window_ = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            windowClass.hInstance, this);
}

ProgressWindow::~ProgressWindow() { DestroyWindow(window_); }

// Dispatches the messages posted to this window that are still queued, so they reach Procedure
// before the list is copied out.
ProgressWindow::Notes ProgressWindow::Received() {
  MSG message;
  while (PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  return received_;
}

// On WM_NCCREATE the object pointer from the creation parameters is stored in GWLP_USERDATA.
// Messages that arrive before then see a null self and only go to DefWindowProcA. After that,
// kPoke runs the callback, every other message from WM_USER on is recorded, and all messages are
// also passed to DefWindowProcA.
LRESULT CALLBACK ProgressWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self != nullptr && message == kPoke) {
    if (self->onPoke_) self->onPoke_();
  } else if (self != nullptr && message >= WM_USER) {
    self->received_.emplace_back(wParam, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
