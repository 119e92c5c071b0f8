#pragma once
// libtiff on g-files: the client procedures run on the caller's open g-file, which the
// caller also closes; libtiff's warnings and errors are silent.
#include <tiffio.h>

#include "imvex/gfile.h"

// An overload beside libtiff's own TIFFOpen(name, mode): null for a mode libtiff refuses
// or when no g-file is given.
TIFF* TIFFOpen(const char* name, GFILE* file, const char* mode);
