// TIFF through libtiff: any image libtiff's RGBA reader understands; written RGB(A), LZW.
#include <cstdint>

#include "imvex/module.h"
#include "imvex/tiffhost.h"
#include "tolm/cmn/mem.h"

namespace {

// The same tag marks the about record and each instance and info record made here.
constexpr char SIGNATURE[] = "TIF ";

TIFF* tiff_of(IMVEX_INSTANCE* instance) { return instance ? static_cast<TIFF*>(instance->handle) : nullptr; }

// Reading and writing share this and differ only in the mode. On failure *out stays null and the
// g-file stays open, since the close procedure given to libtiff leaves it alone.
int open_as(IMVEX_INSTANCE** out, GFILE* file, const char* name, const char* mode) {
    *out = nullptr;
    TIFF* t = TIFFOpen(name, file, mode);
    if (!t) return 0;
    IMVEX_INSTANCE* instance = IMVEX_newinstance(SIGNATURE, file);
    if (!instance) {
        TIFFClose(t);
        return 0;
    }
    instance->handle = t;
    *out = instance;
    return 1;
}

// libtiff's packed RGBA words (red lowest) as our blue, green, red, alpha bytes, in place.
void swap_row(uint8_t* row, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* p = row + 4 * x;
        // The whole pixel is in v before its bytes are overwritten. Hex bytes 10 20 30 FF make v
        // FF302010, so red is 10 and blue 30, and the pixel becomes 30 20 10 FF.
        uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        IMVEX_putargb(p, uint8_t(TIFFGetA(v)), uint8_t(TIFFGetR(v)), uint8_t(TIFFGetG(v)),
                      uint8_t(TIFFGetB(v)));
    }
}

}  // namespace

IMVEX_ABOUT* TIF_about() {
    return IMVEX_newabout(
        {SIGNATURE, 0x9317, 100, {"TIFF", "IMVX"}, {".tif", ".tiff"}, "1.04", "TIF", "Tiff", "Tiff"});
}

// Looks only at the byte-order mark, MM or II; a file too short to hold it gives 0.
int TIF_recognise(GFILE* file) {
    uint8_t b[2];
    if (!gseek(file, 0) || gread(file, b, 2) != 2) return 0;
    return (b[0] == 'M' && b[1] == 'M') || (b[0] == 'I' && b[1] == 'I') ? 60 : 0;
}

int TIF_open(IMVEX_INSTANCE** out, GFILE* file, const char* name) { return open_as(out, file, name, "r"); }

IMVEX_INFO* TIF_info(IMVEX_INSTANCE* instance, int frame) {
    TIFF* t = tiff_of(instance);
    if (!t) return nullptr;
    uint32_t width = 0, height = 0;
    uint16_t unit = RESUNIT_INCH, samples = 1, bits = 1;
    float xres = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    // The Defaulted calls supply the value TIFF assumes for an absent tag.
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    if (!TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres)) xres = 0;
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
    IMVEX_INFO* info = IMVEX_newinfo(SIGNATURE);
    if (!info) return nullptr;
    info->frame = frame;
    info->width = int32_t(width);
    info->height = int32_t(height);
    info->bpp = 32;
    // Depth describes the file and bpp the pixels TIF_read delivers: three samples of 8 bits give
    // depth 24, yet a pixel read takes 32 bits.
    info->depth = bits * samples;
    info->alphabits = samples >= 4 ? 8 : 0;
    info->redbits = info->greenbits = info->bluebits = 8;
    // Dots per centimetre become dots per inch: 100 gives 254.
    info->dpi = unit == RESUNIT_CENTIMETER ? float(xres * 2.54) : xres;
    return info;
}

int TIF_read(IMVEX_INSTANCE* instance, IMVEX_INFO*, void* pixels, int pitch) {
    TIFF* t = tiff_of(instance);
    if (!t) return 0;
    uint32_t width = 0, height = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    // In 32 bits, 40000 by 40000 pixels would wrap from 6400000000 to 2105032704 bytes and pass
    // the limit below.
    uint64_t bytes = uint64_t(width) * height * 4;
    if (width == 0 || height == 0 || bytes > INT32_MAX) return 0;
    // The caller's rows serve as the raster when they lie packed and aligned.
    bool direct = pitch == int64_t{width} * 4 && (reinterpret_cast<uintptr_t>(pixels) & 3) == 0;
    // libtiff takes no pitch, so padded or unaligned rows need a tight raster of their own, copied
    // row by row afterwards.
    auto* raster =
        direct ? static_cast<uint32_t*>(pixels) : static_cast<uint32_t*>(MEM_liballoc(size_t(bytes)));
    if (!raster) return 0;
    // Asks for the top row first, as the loop below expects; the last argument, 0, lets libtiff go
    // on after a decoding error.
    int ok = TIFFReadRGBAImageOriented(t, width, height, raster, ORIENTATION_TOPLEFT, 0);
    for (uint32_t y = 0; ok && y < height; ++y) {
        uint8_t* row = IMVEX_row(pixels, pitch, int32_t(y));
        if (!direct) std::memcpy(row, raster + size_t(y) * width, size_t(width) * 4);
        swap_row(row, int32_t(width));
    }
    if (!direct) MEM_libfree(raster);
    return ok;
}

int TIF_close(IMVEX_INSTANCE* instance) {
    if (!instance) return 0;
    if (TIFF* t = tiff_of(instance)) TIFFClose(t);
    return IMVEX_freeinstance(instance);
}

int TIF_writeopen(IMVEX_INSTANCE** out, GFILE* file, const char* name, int) {
    return open_as(out, file, name, "w");
}

int TIF_write(IMVEX_INSTANCE* instance, const IMVEX_INFO* info, const void* pixels, int pitch) {
    TIFF* t = tiff_of(instance);
    if (!t || !info || info->width <= 0 || info->height <= 0 || (info->bpp != 8 && info->bpp != 32)) return 0;
    int samples = info->alphabits >= 3 ? 4 : 3;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(info->width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(info->height));
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    // The fourth sample must be declared as alpha; unassociated means the colours are not
    // multiplied by it.
    if (samples == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // A dpi of 0 leaves the resolution tags out, and TIF_info reads their absence back as 0.
    if (info->dpi != 0) {
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, info->dpi);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, info->dpi);
    }
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The default strip size is worked out from the row size, so width, bits and samples must be
    // set before this.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    auto* line = static_cast<uint8_t*>(MEM_liballoc(size_t(info->width) * size_t(samples)));
    int ok = line != nullptr;
    for (int32_t y = 0; ok && y < info->height; ++y) {
        const uint8_t* in = IMVEX_row(pixels, pitch, y);
        for (int32_t x = 0; x < info->width; ++x) {
            IMVEX_COLOUR c = IMVEX_pixel(info, in, x);
            uint8_t* p = line + x * samples;
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
            if (samples == 4) p[3] = c.a;
        }
        // Compressed rows have to be written in order from the top; the first failure ends the
        // loop.
        ok = TIFFWriteScanline(t, line, uint32_t(y), 0) == 1;
    }
    MEM_libfree(line);
    return ok;
}

int TIF_writeclose(IMVEX_INSTANCE* instance) {
    TIFF* t = tiff_of(instance);
    if (!t) return 0;
    // TIFFClose returns nothing, so flushing first is the way to learn whether the last data
    // reached the file.
    int ok = TIFFFlush(t);
    TIFFClose(t);
    IMVEX_freeinstance(instance);
    return ok;
}
