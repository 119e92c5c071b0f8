// JPEG through libjpeg: data source and destination over g-files, a jump-based error exit
// and the APP13 "IMVEXARGB" marker that makes four components alpha, red, green, blue.
// No object with a destructor lives in a frame that a libjpeg error can jump out of.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>

#include "imvex/module.h"
#include "tolm/cmn/mem.h"

namespace {

// The blank is part of it: exactly four characters are copied into the records.
constexpr char SIGNATURE[] = "JPG ";
constexpr char ARGB_MARKER[] = "IMVEXARGB";
constexpr int ARGB_MARKER_LENGTH = 9;
// Reported as the default quality and for pictures that are read; writing uses the quality in the
// caller's information block.
constexpr int QUALITY = 70;
constexpr int IOSIZE = 4096;

// pub must stay the first member, because error_exit casts libjpeg's pointer to it back to the
// whole structure.
struct Error {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg requires that this does not return. The jump lands at the setjmp of the running
// operation, which releases the decoder or encoder.
void error_exit(j_common_ptr cinfo) { longjmp(reinterpret_cast<Error*>(cinfo->err)->jump, 1); }
void output_message(j_common_ptr) {}

void setup_errors(Error* e) {
    // Fills in the whole table, so the two replacements have to follow it.
    jpeg_std_error(&e->pub);
    e->pub.error_exit = error_exit;
    e->pub.output_message = output_message;
}

// libjpeg keeps pointers to the error and source members, so everything sits in one heap block
// that stays in place until finish frees it.
struct Decoder {
    jpeg_decompress_struct cinfo;
    Error error;
    jpeg_source_mgr source;
    GFILE* file;
    bool argb;
    JOCTET buffer[IOSIZE];
};

Decoder* decoder_of(j_decompress_ptr cinfo) { return static_cast<Decoder*>(cinfo->client_data); }

void init_source(j_decompress_ptr) {}

// The end of the file reads as an end-of-image marker, as libjpeg's own source does.
boolean fill_input_buffer(j_decompress_ptr cinfo) {
    Decoder* d = decoder_of(cinfo);
    int32_t n = gread(d->file, d->buffer, IOSIZE);
    if (n <= 0) {
        // Counts as a warning only, and output_message prints nothing, so a picture cut short can
        // still be decoded to its full height.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        d->buffer[0] = 0xFF;
        d->buffer[1] = JPEG_EOI;
        n = 2;
    }
    d->source.next_input_byte = d->buffer;
    d->source.bytes_in_buffer = size_t(n);
    // TRUE tells libjpeg that data is available; this source never suspends decoding.
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    // Skipping 5000 bytes with 1000 left in the buffer refills it once and steps over 4000 of the
    // new bytes. Past the end of the file the loop still finishes, since each refill supplies two
    // bytes.
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

void term_source(j_decompress_ptr) {}

int next_byte(j_decompress_ptr cinfo) {
    // Marker processors have to fetch their own input, and the buffer may run empty between any
    // two bytes.
    if (cinfo->src->bytes_in_buffer == 0) fill_input_buffer(cinfo);
    --cinfo->src->bytes_in_buffer;
    return *cinfo->src->next_input_byte++;
}

boolean read_app13(j_decompress_ptr cinfo) {
    // Separate statements guarantee that the high byte is read first. The length counts its own
    // two bytes: 00 0B means 11, which leaves 9 for the text.
    long length = next_byte(cinfo) << 8;
    length += next_byte(cinfo);
    length -= 2;
    char text[ARGB_MARKER_LENGTH + 1] = {};
    int n = 0;
    while (n < ARGB_MARKER_LENGTH && length > 0) {
        text[n++] = char(next_byte(cinfo));
        --length;
    }
    // The tenth element stays zero and terminates the text. A shorter or different APP13 marker
    // leaves argb false.
    if (n == ARGB_MARKER_LENGTH && IMVEX_stricmp(text, ARGB_MARKER) == 0) decoder_of(cinfo)->argb = true;
    // Whatever remains of the marker must be consumed so that libjpeg finds the next one. A length
    // that came out negative is ignored there.
    skip_input_data(cinfo, length);
    return TRUE;
}

Decoder* new_decoder(GFILE* file) {
    auto* d = static_cast<Decoder*>(MEM_liballoc(sizeof(Decoder)));
    if (!d) return nullptr;
    // Clears argb too, which only read_app13 sets.
    std::memset(d, 0, sizeof *d);
    d->file = file;
    return d;
}

// After the jump point is set: the decompressor reads the header from the file's start.
void start_header(Decoder* d) {
    setup_errors(&d->error);
    // Must be set before the decompressor is created, because creation itself can report an error.
    d->cinfo.err = &d->error.pub;
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.client_data = d;
    d->source.init_source = init_source;
    d->source.fill_input_buffer = fill_input_buffer;
    d->source.skip_input_data = skip_input_data;
    d->source.resync_to_restart = jpeg_resync_to_restart;
    d->source.term_source = term_source;
    d->cinfo.src = &d->source;
    // Has to be registered before the header is read, as the APP13 marker comes ahead of the
    // picture data.
    jpeg_set_marker_processor(&d->cinfo, JPEG_APP0 + 13, read_app13);
    // Each operation decodes afresh from the beginning, so the position left by an earlier one
    // does not matter.
    gseek(d->file, 0);
    jpeg_read_header(&d->cinfo, TRUE);
}

// Chooses the output colours; false for component counts the library does not deliver.
bool choose_output(Decoder* d) {
    // libjpeg performs the conversion to the chosen space. Four components are requested as CMYK
    // even when they hold alpha and colours; convert_row tells the two apart.
    switch (d->cinfo.num_components) {
    case 1: d->cinfo.out_color_space = JCS_GRAYSCALE; return true;
    case 3: d->cinfo.out_color_space = JCS_RGB; return true;
    case 4: d->cinfo.out_color_space = JCS_CMYK; return true;
    default: return false;
    }
}

void finish(Decoder* d) {
    jpeg_destroy_decompress(&d->cinfo);
    MEM_libfree(d);
}

// Writes one byte per pixel for grey pictures and four for the others, matching the bpp that
// JPG_info reports.
void convert_row(const Decoder* d, const JSAMPLE* in, uint8_t* out) {
    const int32_t width = int32_t(d->cinfo.output_width);
    for (int32_t x = 0; x < width; ++x) {
        switch (d->cinfo.output_components) {
        case 1: out[x] = in[x]; break;
        case 3: IMVEX_putargb(out + 4 * x, 255, in[3 * x], in[3 * x + 1], in[3 * x + 2]); break;
        default: {
            const JSAMPLE* p = in + 4 * x;
            if (d->argb) {
                IMVEX_putargb(out + 4 * x, p[0], p[1], p[2], p[3]);
            } else {
                // Adds black to each ink and inverts the sum: ink 100 with black 50 gives 105.
                // Sums above 255 are held there and give 0.
                auto ink = [&](int c) { return uint8_t(255 - std::min(c + p[3], 255)); };
                IMVEX_putargb(out + 4 * x, 255, ink(p[0]), ink(p[1]), ink(p[2]));
            }
        }
        }
    }
}

}  // namespace

// The flags include the 0x8000 bit of IMVEX_RECOGNISES, so the format is scored by JPG_recognise
// and its extensions are tried by IMVEX_findformat.
IMVEX_ABOUT* JPG_about() {
    return IMVEX_newabout({SIGNATURE,
                           0xB3D7,
                           QUALITY,
                           {"JPEG", "IMVX"},
                           {".jpg", ".jpeg", ".jfif"},
                           "1.10",
                           "JPG",
                           "JPeg",
                           "JPeg"});
}

// A header that libjpeg can read is enough for the full score; the picture data is not decoded. On
// both outcomes after decoding starts the file is rewound.
int JPG_recognise(GFILE* file) {
    Decoder* d = new_decoder(file);
    if (!d) return 0;
    // d is not changed after setjmp, so its value is still defined when an error jumps back here.
    if (setjmp(d->error.jump)) {
        finish(d);
        gseek(file, 0);
        return 0;
    }
    start_header(d);
    finish(d);
    gseek(file, 0);
    return 100;
}

// Nothing is read yet; the file is examined when information or pixels are requested.
int JPG_open(IMVEX_INSTANCE** out, GFILE* file, const char*) {
    return IMVEX_openinstance(out, SIGNATURE, file);
}

// Decodes the whole picture into a single row that is thrown away, so data that makes libjpeg
// raise an error yields null here and not just in JPG_read. The caller owns the returned block.
IMVEX_INFO* JPG_info(IMVEX_INSTANCE* instance, int frame) {
    if (!instance) return nullptr;
    IMVEX_INFO* info = IMVEX_newinfo(SIGNATURE);
    Decoder* d = info ? new_decoder(instance->file) : nullptr;
    if (!d) {
        MEM_libfree(info);
        return nullptr;
    }
    if (setjmp(d->error.jump)) {
        finish(d);
        MEM_libfree(info);
        return nullptr;
    }
    start_header(d);
    // An unsupported component count takes the same way out as a libjpeg error, so cleanup stands
    // in one place.
    if (!choose_output(d)) longjmp(d->error.jump, 1);
    jpeg_start_decompress(&d->cinfo);
    // The row belongs to the decompressor's image pool and goes with it, also after an error.
    JSAMPARRAY row =
        d->cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&d->cinfo), JPOOL_IMAGE,
                                   d->cinfo.output_width * JDIMENSION(d->cinfo.output_components), 1);
    while (d->cinfo.output_scanline < d->cinfo.output_height) jpeg_read_scanlines(&d->cinfo, row, 1);
    jpeg_finish_decompress(&d->cinfo);

    info->frame = frame;
    info->width = int32_t(d->cinfo.output_width);
    info->height = int32_t(d->cinfo.output_height);
    info->depth = d->cinfo.num_components * 8;
    info->quality = QUALITY;
    info->redbits = info->greenbits = info->bluebits = 8;
    if (d->cinfo.num_components == 1) {
        info->bpp = 8;
        info->colours = 256;
        // Grey samples are delivered as indices, so the palette maps each index to the same grey
        // level.
        for (int i = 0; i < 256; ++i)
            info->palette[i] = IMVEX_COLOUR{uint8_t(i), uint8_t(i), uint8_t(i), 255};
    } else {
        info->bpp = 32;
    }
    if (d->cinfo.num_components == 4 && d->argb) {
        // JPG_write tests this bit, so a block passed from reading to writing keeps its alpha
        // channel.
        info->subtype = 1;
        info->alphabits = 8;
    }
    if (d->cinfo.density_unit == 1) info->dpi = float(d->cinfo.X_density);
    // Unit 2 is dots per centimetre: 118 becomes about 299.7 dots per inch. With any unit other
    // than 1 or 2, dpi stays 0.
    if (d->cinfo.density_unit == 2) info->dpi = float(d->cinfo.X_density * 2.54);
    finish(d);
    return info;
}

// The caller provides room for all rows in the layout given by JPG_info. After an error the rows
// converted so far remain in pixels, and the result is 0.
int JPG_read(IMVEX_INSTANCE* instance, IMVEX_INFO*, void* pixels, int pitch) {
    if (!instance) return 0;
    Decoder* d = new_decoder(instance->file);
    if (!d) return 0;
    if (setjmp(d->error.jump)) {
        finish(d);
        return 0;
    }
    start_header(d);
    if (!choose_output(d)) longjmp(d->error.jump, 1);
    jpeg_start_decompress(&d->cinfo);
    JSAMPARRAY row =
        d->cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&d->cinfo), JPOOL_IMAGE,
                                   d->cinfo.output_width * JDIMENSION(d->cinfo.output_components), 1);
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        // Taken before the read, which advances output_scanline to the next row.
        int32_t y = int32_t(d->cinfo.output_scanline);
        jpeg_read_scanlines(&d->cinfo, row, 1);
        convert_row(d, row[0], IMVEX_row(pixels, pitch, y));
    }
    jpeg_finish_decompress(&d->cinfo);
    finish(d);
    return 1;
}

int JPG_close(IMVEX_INSTANCE* instance) { return IMVEX_freeinstance(instance); }

namespace {

struct Encoder {
    jpeg_compress_struct cinfo;
    Error error;
    jpeg_destination_mgr dest;
    GFILE* file;
    int components;
    JOCTET buffer[IOSIZE];
};

// Defined after JPG_write; the unnamed namespaces of one source file are the same namespace, so
// this declares that function.
int compress(Encoder* e, const IMVEX_INFO* info, const void* pixels, int pitch);

Encoder* encoder_of(j_compress_ptr cinfo) { return static_cast<Encoder*>(cinfo->client_data); }

void init_destination(j_compress_ptr cinfo) {
    Encoder* e = encoder_of(cinfo);
    e->dest.next_output_byte = e->buffer;
    e->dest.free_in_buffer = IOSIZE;
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
    Encoder* e = encoder_of(cinfo);
    // libjpeg expects the entire buffer to be written here, whatever the free count says. ERREXIT
    // does not return, so the buffer is reset only after a complete write.
    if (gwrite(e->file, e->buffer, IOSIZE) != IOSIZE) ERREXIT(cinfo, JERR_FILE_WRITE);
    init_destination(cinfo);
    return TRUE;
}

void term_destination(j_compress_ptr cinfo) {
    Encoder* e = encoder_of(cinfo);
    // Called by jpeg_finish_compress for the partly filled buffer: with 4000 bytes free, the last
    // 96 are written.
    int32_t n = IOSIZE - int32_t(e->dest.free_in_buffer);
    if (n > 0 && gwrite(e->file, e->buffer, n) != n) ERREXIT(cinfo, JERR_FILE_WRITE);
}

bool grey_image(const IMVEX_INFO* info, const void* pixels, int pitch) {
    if (info->bpp == 8) {
        // A colour count outside 1 to 256 means the whole palette is checked. Palette pictures are
        // judged by their palette, not by the pixels that use it.
        int n = (info->colours <= 0 || info->colours > 256) ? 256 : info->colours;
        for (int i = 0; i < n; ++i)
            if (!IMVEX_isgrey(info->palette[i])) return false;
        return true;
    }
    for (int32_t y = 0; y < info->height; ++y) {
        const uint8_t* row = IMVEX_row(pixels, pitch, y);
        for (int32_t x = 0; x < info->width; ++x)
            if (!IMVEX_isgrey(IMVEX_pixel(info, row, x))) return false;
    }
    return true;
}

void fill_row(const IMVEX_INFO* info, const uint8_t* in, int components, JSAMPLE* out) {
    for (int32_t x = 0; x < info->width; ++x) {
        IMVEX_COLOUR c = IMVEX_pixel(info, in, x);
        JSAMPLE* p = out + x * components;
        if (components == 1) {
            // One component is chosen only after grey_image has accepted the picture, so red can
            // stand for the grey level.
            p[0] = c.r;
        } else if (components == 3) {
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        } else {
            // The order in which convert_row reads the components back when the marker is present.
            p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
        }
    }
}

}  // namespace

int JPG_writeopen(IMVEX_INSTANCE** out, GFILE* file, const char*, int) {
    return IMVEX_openinstance(out, SIGNATURE, file);
}

int JPG_write(IMVEX_INSTANCE* instance, const IMVEX_INFO* info, const void* pixels, int pitch) {
    // Rejects sizes that libjpeg cannot encode before anything is allocated.
    if (!instance || !info || info->width <= 0 || info->height <= 0 || info->width > JPEG_MAX_DIMENSION ||
        info->height > JPEG_MAX_DIMENSION || (info->bpp != 8 && info->bpp != 32))
        return 0;
    // Alpha goes first: a grey picture with alpha keeps it.
    auto* e = static_cast<Encoder*>(MEM_liballoc(sizeof(Encoder)));
    if (!e) return 0;
    std::memset(e, 0, sizeof *e);
    e->file = instance->file;
    e->components = (info->subtype & 1) ? 4 : grey_image(info, pixels, pitch) ? 1 : 3;
    // Ownership of e passes to compress, which frees it on success and on failure.
    return compress(e, info, pixels, pitch);
}

int JPG_writeclose(IMVEX_INSTANCE* instance) { return IMVEX_freeinstance(instance); }

namespace {

int compress(Encoder* e, const IMVEX_INFO* info, const void* pixels, int pitch) {
    const int components = e->components;
    // e and components keep their values after setjmp, so the cleanup can use them. Output that
    // was already handed to the g-file is not taken back.
    if (setjmp(e->error.jump)) {
        jpeg_destroy_compress(&e->cinfo);
        MEM_libfree(e);
        return 0;
    }
    setup_errors(&e->error);
    e->cinfo.err = &e->error.pub;
    jpeg_create_compress(&e->cinfo);
    e->cinfo.client_data = e;
    e->dest.init_destination = init_destination;
    e->dest.empty_output_buffer = empty_output_buffer;
    e->dest.term_destination = term_destination;
    e->cinfo.dest = &e->dest;
    e->cinfo.image_width = JDIMENSION(info->width);
    e->cinfo.image_height = JDIMENSION(info->height);
    e->cinfo.input_components = components;
    // Must be set before jpeg_set_defaults, which derives the file's colour space from it.
    e->cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&e->cinfo);
    // CMYK is stored without colour conversion, so the four channels stay separate and alpha is
    // not mixed into the colours.
    if (components == 4) jpeg_set_colorspace(&e->cinfo, JCS_CMYK);
    jpeg_set_quality(&e->cinfo, info->quality, TRUE);
    if (info->dpi > 0) {
        e->cinfo.density_unit = 1;
        // Adding a half rounds to the nearest whole number, and the limit keeps the value within
        // 16 bits: 71.9 becomes 72.
        e->cinfo.X_density = e->cinfo.Y_density = UINT16(std::min(info->dpi + 0.5f, 65535.0f));
    } else {
        // Unit 0 states only the pixel aspect ratio, here 1 to 1, so JPG_info finds no resolution.
        e->cinfo.density_unit = 0;
        e->cinfo.X_density = e->cinfo.Y_density = 1;
    }
    jpeg_start_compress(&e->cinfo, TRUE);
    // Markers may be written only between the start of compression and the first row. Without this
    // one a reader would take the four components for inks.
    if (components == 4)
        jpeg_write_marker(&e->cinfo, JPEG_APP0 + 13, reinterpret_cast<const JOCTET*>(ARGB_MARKER),
                          ARGB_MARKER_LENGTH);
    JSAMPARRAY row = e->cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&e->cinfo), JPOOL_IMAGE,
                                                JDIMENSION(info->width * components), 1);
    while (e->cinfo.next_scanline < e->cinfo.image_height) {
        fill_row(info, IMVEX_row(pixels, pitch, int32_t(e->cinfo.next_scanline)), components, row[0]);
        jpeg_write_scanlines(&e->cinfo, row, 1);
    }
    // Calls term_destination, where a failed write can still jump back to the error exit; success
    // is therefore settled only after this call.
    jpeg_finish_compress(&e->cinfo);
    jpeg_destroy_compress(&e->cinfo);
    MEM_libfree(e);
    return 1;
}

}  // namespace
