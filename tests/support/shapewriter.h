#pragma once
// Writer of shape files ("SHPI"/"SHPS") for tests, fuzz seeds and the sample data.
#include <cstdint>
#include <string>
#include <vector>

namespace shapewriter {

using Bytes = std::vector<uint8_t>;

struct Shape {
    std::string tag;  // four characters
    uint8_t type = 0x7B;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t centrex = 0;
    int16_t centrey = 0;
    uint32_t position = 0;
    Bytes pixels;          // pitch x height bytes (or packed data for types with bit 7)
    uint8_t cluttype = 0;  // non-zero: a colour table record is attached
    uint16_t clutcount = 0;
    Bytes clut;  // the table's entries
};

// The 16-byte header of a shape or attached record.
Bytes header(uint8_t type, int32_t attach, uint16_t width, uint16_t height, int16_t centrex = 0,
             int16_t centrey = 0, uint32_t position = 0);

// A whole file: header, directory, then each shape with its attached table.
Bytes write(const std::vector<Shape>& shapes, const char* signature = "SHPI",
            const char* identifier = "TEST");

}  // namespace shapewriter
