// JPEG through libjpeg: the size of embedded JPEG pictures, their pixels when they are
// drawn, and the encoding of every other picture as a baseline 24-bit JPEG file.
// libjpeg reports errors by a long jump; the functions below keep no C++ object that
// needs destruction alive across the jump points (buffers are plain malloc'd memory).
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/Graphics.h"
#include "platform/Limits.h"

extern "C" {
#include <jpeglib.h>
}

// Every picture the page saves is encoded here, at most this size each way.
static_assert(kMaxPictureDimension <= JPEG_MAX_DIMENSION);

namespace {

struct TJpegError {
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
};

void OnJpegError(j_common_ptr Info) {
  TJpegError* Err = reinterpret_cast<TJpegError*>(Info->err);
  longjmp(Err->Jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}  // warnings of damaged data are not shown

// Reads the header; with Pixels, also decodes into a malloc'd RGB buffer reduced by
// a power of two to fit the pixel limit. Answers false for unreadable data.
bool DecodeRaw(const unsigned char* Data, unsigned long Size, bool WantPixels, int* Width,
               int* Height, unsigned char** Rgb) {
  jpeg_decompress_struct Info;
  TJpegError Err;
  unsigned char* volatile Buffer = nullptr;
  Info.err = jpeg_std_error(&Err.Mgr);
  Err.Mgr.error_exit = OnJpegError;
  Err.Mgr.emit_message = OnJpegMessage;
  if (setjmp(Err.Jump)) {
    jpeg_destroy_decompress(&Info);
    std::free(Buffer);
    return false;
  }
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, Data, Size);
  if (jpeg_read_header(&Info, TRUE) != JPEG_HEADER_OK || Info.image_width == 0 ||
      Info.image_height == 0) {
    jpeg_destroy_decompress(&Info);
    return false;
  }
  *Width = static_cast<int>(Info.image_width);
  *Height = static_cast<int>(Info.image_height);
  if (!WantPixels) {
    jpeg_destroy_decompress(&Info);
    return true;
  }
  Info.out_color_space = JCS_RGB;
  Info.scale_num = 1;
  Info.scale_denom = 1;
  while (Info.scale_denom < 8 && static_cast<int64_t>(Info.image_width / Info.scale_denom) *
                                         (Info.image_height / Info.scale_denom) >
                                     kMaxPicturePixels)
    Info.scale_denom *= 2;
  jpeg_start_decompress(&Info);
  const int64_t W = Info.output_width, H = Info.output_height;
  if (Info.output_components != 3 || W * H > kMaxPicturePixels) {
    jpeg_destroy_decompress(&Info);
    return false;
  }
  Buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(W * H * 3)));
  if (!Buffer) {
    jpeg_destroy_decompress(&Info);
    return false;
  }
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW Row = Buffer + static_cast<size_t>(Info.output_scanline) * W * 3;
    jpeg_read_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  *Width = static_cast<int>(W);
  *Height = static_cast<int>(H);
  *Rgb = Buffer;
  return true;
}

bool EncodeRaw(const unsigned char* Rgb, int Width, int Height, int Quality, unsigned char** Out,
               unsigned long* OutSize) {
  jpeg_compress_struct Info;
  TJpegError Err;
  Info.err = jpeg_std_error(&Err.Mgr);
  Err.Mgr.error_exit = OnJpegError;
  Err.Mgr.emit_message = OnJpegMessage;
  if (setjmp(Err.Jump)) {
    jpeg_destroy_compress(&Info);
    return false;
  }
  jpeg_create_compress(&Info);
  jpeg_mem_dest(&Info, Out, OutSize);
  Info.image_width = static_cast<JDIMENSION>(Width);
  Info.image_height = static_cast<JDIMENSION>(Height);
  Info.input_components = 3;
  Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Info);  // baseline, YCbCr colour
  jpeg_set_quality(&Info, Quality, TRUE);
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Row = const_cast<unsigned char*>(Rgb) +
                   static_cast<size_t>(Info.next_scanline) * static_cast<size_t>(Width) * 3;
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  return true;
}

}  // namespace

bool RVJpegGetSize(const std::string& Bytes, int& Width, int& Height) {
  if (Bytes.empty()) return false;
  return DecodeRaw(reinterpret_cast<const unsigned char*>(Bytes.data()),
                   static_cast<unsigned long>(Bytes.size()), false, &Width, &Height, nullptr);
}

bool RVJpegDecode(const std::string& Bytes, int& Width, int& Height,
                  std::vector<uint32_t>& Pixels) {
  if (Bytes.empty()) return false;
  unsigned char* Rgb = nullptr;
  if (!DecodeRaw(reinterpret_cast<const unsigned char*>(Bytes.data()),
                 static_cast<unsigned long>(Bytes.size()), true, &Width, &Height, &Rgb))
    return false;
  const size_t Count = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  Pixels.resize(Count);
  for (size_t i = 0; i < Count; ++i)
    Pixels[i] = (static_cast<uint32_t>(Rgb[3 * i]) << 16) |
                (static_cast<uint32_t>(Rgb[3 * i + 1]) << 8) | Rgb[3 * i + 2];
  std::free(Rgb);
  return true;
}

bool RVJpegEncode(const uint32_t* Pixels, int Width, int Height, int Quality, std::string& Out) {
  if (Width <= 0 || Height <= 0) return false;
  const size_t Count = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  std::string Rgb(Count * 3, '\0');
  for (size_t i = 0; i < Count; ++i) {
    Rgb[3 * i] = static_cast<char>((Pixels[i] >> 16) & 0xFF);
    Rgb[3 * i + 1] = static_cast<char>((Pixels[i] >> 8) & 0xFF);
    Rgb[3 * i + 2] = static_cast<char>(Pixels[i] & 0xFF);
  }
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  const bool Ok = EncodeRaw(reinterpret_cast<const unsigned char*>(Rgb.data()), Width, Height,
                            Quality, &Buffer, &Size);
  if (Ok) Out.assign(reinterpret_cast<const char*>(Buffer), Size);
  std::free(Buffer);
  return Ok;
}
