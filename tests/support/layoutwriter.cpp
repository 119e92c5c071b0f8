/*
 * Builds front-end layouts as text and packs them, with picture files, into archives. fel renders
 * element lines, qfe packs one text, and zlayout runs qfe over each named text and bundles the
 * results; frames makes a small shape file that archive can bundle under a name.
 */
#include "tests/support/layoutwriter.h"

#include "tests/support/bigwriter.h"
#include "tests/support/packwriter.h"
#include "tests/support/shapewriter.h"

namespace layoutwriter {

namespace {

std::string escaped(const std::string& v, bool text) {
    std::string out;
    for (char c : v) {
        const bool ends = c == ',' || c == '\\' || (!text && (c == ':' || c == ' '));
        if (ends) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::vector<Field> common(const std::string& name, int visible, int x, int y, int width, int height) {
    return {Field(name), Field(visible), Field(x), Field(y), Field(width), Field(height)};
}

std::vector<Field> colour(int r, int g, int b) { return {Field(r), Field(g), Field(b)}; }

std::string fel(const std::vector<Line>& lines, bool end) {
    std::string out;
    for (const Line& line : lines) {
        out.append(static_cast<size_t>(line.depth) * 2, ' ');
        out += line.keyword;
        // The keyword and plain fields end at a colon; a text field's comma ends it.
        bool separate = true;
        // Keyword TXT with plain 1, text Hi and plain 5 gives "TXT:1:Hi,5": the comma already
        // closed the text, so no colon precedes the 5.
        for (const Field& f : line.fields) {
            if (separate) out += ':';
            out += escaped(f.value, f.text);
            if (f.text) out += ',';
            separate = !f.text;
        }
        out += "\r\n";
    }
    if (end) out += "END\r\n";
    return out;
}

Bytes qfe(const std::string& text) { return packwriter::lz(Bytes(text.begin(), text.end())); }

Bytes zlayout(const std::vector<std::pair<std::string, std::string>>& layouts) {
    std::vector<BigWriterEntry> entries;
    for (const auto& [name, text] : layouts) {
        // Only the last extension is dropped; a name without a dot is kept whole.
        const std::string base = name.substr(0, name.rfind('.'));
        entries.push_back({base + ".qfe", qfe(text)});
    }
    return big_build(entries);
}

Bytes frames(const std::string& tag, int count) {
    std::vector<shapewriter::Shape> shapes;
    for (int i = 0; i < count; ++i) {
        shapewriter::Shape s;
        // The digit wraps after ten frames, so frame 10 carries the same tag as frame 0 and only
        // its pixel value differs.
        s.tag = tag.substr(0, 3) + static_cast<char>('0' + i % 10);
        s.width = 2;
        s.height = 2;
        s.pixels.assign(4, static_cast<uint8_t>(i));
        shapes.push_back(s);
    }
    return shapewriter::write(shapes);
}

Bytes archive(const std::vector<std::pair<std::string, Bytes>>& files) {
    std::vector<BigWriterEntry> entries;
    for (const auto& [name, data] : files) entries.push_back({name, data});
    return big_build(entries, {2, 4, true});
}

}  // namespace layoutwriter
