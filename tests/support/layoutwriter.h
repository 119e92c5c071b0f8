#pragma once
// Writers of front-end layouts (".fel" text, packed ".qfe" entries and the layout archive
// "zlayout.big") and of front-end picture archives, for tests, fuzz seeds, benchmarks and
// the sample data.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace layoutwriter {

using Bytes = std::vector<uint8_t>;

// One field of a line. Plain fields end at ':'; a text field may hold blanks and colons
// and ends at ','. Characters that would end a field are escaped with a backslash.
struct Field {
    std::string value;
    bool text = false;
    Field(const char* v) : value(v) {}
    Field(std::string v) : value(std::move(v)) {}
    Field(int v) : value(std::to_string(v)) {}
    static Field Text(std::string v) {
        Field f(std::move(v));
        f.text = true;
        return f;
    }
};

// One element line: its depth (two blanks a level), keyword and fields.
struct Line {
    int depth = 0;
    std::string keyword;
    std::vector<Field> fields;
};

// The common fields: name, visible, x, y, width, height.
std::vector<Field> common(const std::string& name, int visible, int x, int y, int width, int height);
// Three colour fields.
std::vector<Field> colour(int r, int g, int b);
// Lines joined with CR LF; END is appended when `end` is set.
std::string fel(const std::vector<Line>& lines, bool end = true);
// The text packed as a layout entry (copy commands of the runtime's packed format).
Bytes qfe(const std::string& text);
// "zlayout.big": each (layout name, text) as the entry "<base>.qfe".
Bytes zlayout(const std::vector<std::pair<std::string, std::string>>& layouts);

// A shape file of `frames` small pictures tagged tag0, tag1 ... (the tag's first three
// characters and the frame digit); pixel value = frame number.
Bytes frames(const std::string& tag, int count);
// A front-end picture archive (zcommon.big or a screen's archive) of named files.
Bytes archive(const std::vector<std::pair<std::string, Bytes>>& files);

}  // namespace layoutwriter
