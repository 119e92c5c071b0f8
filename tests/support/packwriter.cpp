/*
 * Writes packed byte streams by back-references, prefix codes, pair substitution or runs, and
 * wraps ready-made colour blocks. Each public writer but colour_block starts with header and
 * appends its body, and no state is kept between calls. lz looks up matches in MatchFinder and
 * shapes them with fit, huffman turns the data into tokens and codes them through BitWriter, and
 * pairs and runs work on whole bytes.
 */
#include "tests/support/packwriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>

namespace packwriter {

namespace {

// High byte first. Bits above 24 are dropped, so a size has to stay below 16777216.
void put24(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// ------------------------------------------------------------ method 0x10

struct Match {
    size_t length = 0;
    size_t offset = 0;
};

// The reach of the longest command in put_match, which has 17 bits for the distance.
constexpr size_t kWindow = 131072;
// 5 plus 1023, the most that the longest command's 10 length bits hold.
constexpr size_t kLongest = 1028;

// Chains positions by a hash of three bytes: head_ has the newest position for a hash, previous_
// the one before it. Positions must go in in rising order, which lets longest stop at the first
// one out of reach. The data is held by reference and must outlive the finder.
class MatchFinder {
  public:
    explicit MatchFinder(const Bytes& data) : data_(data), previous_(data.size(), kNone) {
        head_.fill(kNone);
    }
    void insert(size_t pos) {
        if (pos + 3 > data_.size()) return;
        const uint32_t h = hash(pos);
        previous_[pos] = head_[h];
        head_[h] = pos;
    }
    Match longest(size_t pos) const {
        Match best;
        if (pos + 3 > data_.size()) return best;
        const size_t limit = std::min(kLongest, data_.size() - pos);
        // At most 48 candidates are tried, so a longer match further back can be missed, but
        // repetitive data stays quick.
        int chain = 48;
        for (size_t cand = head_[hash(pos)]; cand != kNone && chain-- > 0; cand = previous_[cand]) {
            if (pos - cand > kWindow) break;
            // The compare may run past pos, so source and copy can overlap: in a run of one byte,
            // distance 1 covers the rest.
            size_t n = 0;
            while (n < limit && data_[cand + n] == data_[pos + n]) ++n;
            // Of equally long matches the nearest stays.
            if (n > best.length) best = {n, pos - cand};
            if (n == limit) break;
        }
        return best;
    }

  private:
    static constexpr size_t kNone = ~size_t(0);
    uint32_t hash(size_t pos) const {
        // The shift by 18 leaves 14 bits, an index into head_. Different bytes may share an index,
        // which is why longest compares the bytes themselves.
        return ((uint32_t(data_[pos]) << 16 | uint32_t(data_[pos + 1]) << 8 | data_[pos + 2]) *
                2654435761u) >>
               18;
    }
    const Bytes& data_;
    std::vector<size_t> previous_;
    std::array<size_t, 1 << 14> head_;
};

// Fits a match to a command form that can carry it; length 0 when none can.
Match fit(Match m) {
    if (m.length < 3) return {};
    // Length 3 reaches back 1024, length 4 reaches 16384, and beyond that at least 5 is needed. A
    // match of 3 at distance 2000 is given up.
    if (m.length <= 10 && m.offset <= 1024) return m;
    if (m.length >= 68 || m.offset > 16384) {
        if (m.length < 5) return {};
        return {std::min(m.length, kLongest), m.offset};
    }
    if (m.length >= 4) return m;
    return {};
}

// Literal runs of 4..112 bytes until fewer than 4 are left; those ride on the next command.
size_t flush_runs(Bytes& out, const Bytes& data, size_t from, size_t to) {
    while (to - from >= 4) {
        const size_t n = std::min<size_t>((to - from) & ~size_t(3), 112);
        // A run of 112 gives 0xFB, which leaves 0xFC to 0xFF for the end command. 118 literals
        // become runs of 112 and 4, with 2 left over.
        out.push_back(uint8_t(0xE0 + n / 4 - 1));
        out.insert(out.end(), data.begin() + long(from), data.begin() + long(from + n));
        from += n;
    }
    return from;
}

void put_match(Bytes& out, Match m, uint32_t literals) {
    const uint32_t o = uint32_t(m.offset - 1), n = uint32_t(m.length);
    if (n <= 10 && o < 1024) {
        // Length 5 at distance 300 with 2 literals gives 0x2A, 0x2B: the distance is stored less
        // one, and its top two bits share the first byte with length and literals.
        out.push_back(uint8_t(((o >> 3) & 0x60) | ((n - 3) << 2) | literals));
        out.push_back(uint8_t(o));
    } else if (n <= 67 && o < 16384) {
        // Length 20 at distance 5000 with 1 literal gives 0x90, 0x53, 0x87.
        out.push_back(uint8_t(0x80 | (n - 4)));
        out.push_back(uint8_t((literals << 6) | (o >> 8)));
        out.push_back(uint8_t(o));
    } else {
        // The first byte reaches 0xDF at most, just below the literal runs.
        out.push_back(uint8_t(0xC0 | ((o >> 16) << 4) | (((n - 5) >> 8) << 2) | literals));
        out.push_back(uint8_t(o >> 8));
        out.push_back(uint8_t(o));
        out.push_back(uint8_t(n - 5));
    }
}

// ------------------------------------------------------------ methods 0x30..0x34

class BitWriter {
  public:
    void bits(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void bit(uint32_t b) {
        acc_ = uint8_t((acc_ << 1) | b);
        if (++count_ == 8) {
            out_.push_back(acc_);
            acc_ = 0;
            count_ = 0;
        }
    }
    // k zero bits, a one, then k + 2 bits of value - (2^(k+2) - 4).
    void number(uint32_t value) {
        // The ranges are 0 to 3, 4 to 11, 12 to 27 and so on. Value 5 has k = 1 and is written 0,
        // 1, 001. Comparing in 64 bits keeps the shift from overflowing for large values.
        int k = 0;
        while (uint64_t(value) >= (uint64_t(1) << (k + 3)) - 4) ++k;
        for (int i = 0; i < k; ++i) bit(0);
        bit(1);
        bits(value - ((uint32_t(1) << (k + 2)) - 4), k + 2);
    }
    Bytes finish() {
        while (count_ != 0) bit(0);
        // Gives the buffer away, so finish is the last call on a writer.
        return std::move(out_);
    }

  private:
    Bytes out_;
    uint8_t acc_ = 0;
    int count_ = 0;
};

// Code lengths for the symbols with a non-zero weight, none longer than 16.
std::array<int, 256> code_lengths(std::array<uint64_t, 256> weight) {
    for (;;) {
        std::array<int, 256> length{};
        struct Node {
            uint64_t w;
            int left, right, symbol;
        };
        std::vector<Node> nodes;
        using Item = std::pair<uint64_t, int>;
        // Smallest weight on top; equal weights go by node index, so the same input gives the same
        // code.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        for (int s = 0; s < 256; ++s) {
            if (!weight[s]) continue;
            nodes.push_back({weight[s], -1, -1, s});
            queue.push({weight[s], int(nodes.size()) - 1});
        }
        while (queue.size() > 1) {
            auto a = queue.top();
            queue.pop();
            auto b = queue.top();
            queue.pop();
            nodes.push_back({a.first + b.first, a.second, b.second, -1});
            queue.push({a.first + b.first, int(nodes.size()) - 1});
        }
        int longest = 0;
        std::vector<std::pair<int, int>> stack{{int(nodes.size()) - 1, 0}};
        while (!stack.empty()) {
            auto [at, depth] = stack.back();
            stack.pop_back();
            if (nodes[at].symbol >= 0) {
                length[nodes[at].symbol] = depth;
                longest = std::max(longest, depth);
            } else {
                stack.push_back({nodes[at].left, depth + 1});
                stack.push_back({nodes[at].right, depth + 1});
            }
        }
        if (longest <= 16) return length;
        for (auto& w : weight) {
            // Flattens the weights for another try: 1000, 3, 1 become 501, 1, 1. The | 1 keeps a
            // used symbol from falling to zero and losing its code.
            if (w) w = (w >> 1) | 1;
        }
    }
}

Bytes running_difference(Bytes data) {
    uint8_t previous = 0;
    for (auto& b : data) {
        // Differences wrap at 256: 10, 12, 11 become 10, 2, 255.
        const uint8_t v = b;
        b = uint8_t(v - previous);
        previous = v;
    }
    return data;
}

// ------------------------------------------------------------ method 0x4A

size_t run_at(const Bytes& d, size_t pos) {
    // Stops at 63, the most that the six count bits in runs hold.
    size_t n = 1;
    while (pos + n < d.size() && n < 63 && d[pos + n] == d[pos]) ++n;
    return n;
}

size_t nibbles_at(const Bytes& d, size_t pos) {
    size_t n = 1;
    while (pos + n < d.size() && n < 63 && (d[pos + n] & 0xF0) == (d[pos] & 0xF0)) ++n;
    return n;
}

}  // namespace

Bytes header(uint8_t method, uint8_t marker, uint32_t size, bool extra, uint32_t whole) {
    // The lowest method bit tells that a second size, whole, stands before the usual one.
    Bytes out{uint8_t(extra ? (method | 1) : method), marker};
    if (extra) put24(out, whole);
    put24(out, size);
    return out;
}

Bytes lz(const Bytes& data, bool extra) {
    Bytes out = header(0x10, 0xFB, uint32_t(data.size()), extra, uint32_t(data.size()));
    MatchFinder finder(data);
    size_t pos = 0, literal = 0;
    while (pos < data.size()) {
        const Match m = fit(finder.longest(pos));
        if (!m.length) {
            // Literals are only counted here and written when a match or the end comes.
            finder.insert(pos++);
            continue;
        }
        literal = flush_runs(out, data, literal, pos);
        // flush_runs leaves at most 3, which fit the command's two literal bits; their bytes
        // follow the command.
        put_match(out, m, uint32_t(pos - literal));
        out.insert(out.end(), data.begin() + long(literal), data.begin() + long(pos));
        // Positions inside the match go in too, so later matches can start there.
        for (size_t i = 0; i < m.length; ++i) finder.insert(pos + i);
        pos += m.length;
        literal = pos;
    }
    literal = flush_runs(out, data, literal, pos);
    out.push_back(uint8_t(0xFC | (pos - literal)));
    out.insert(out.end(), data.begin() + long(literal), data.end());
    return out;
}

Bytes huffman(const Bytes& input, uint8_t method, uint8_t marker, uint32_t uncoded_below) {
    Bytes data = input;
    // 0x32 takes differences once and 0x34 twice; the header still gives the input's size.
    if (marker == 0xFB && (method == 0x32 || method == 0x34)) {
        data = running_difference(data);
        if (method == 0x34) data = running_difference(data);
    }
    std::array<uint64_t, 256> seen{};
    for (uint8_t b : data) ++seen[b];
    // The escape: the rarest byte value, preferring one the data never uses.
    int escape = 0;
    for (int v = 1; v < 256; ++v) {
        if (seen[v] < seen[escape]) escape = v;
    }

    // Tokens: a byte, or a run of repeats of the previous byte (value = count).
    struct Token {
        // -1 marks a repeat token.
        int byte;
        uint32_t repeat;
    };
    std::vector<Token> tokens;
    std::array<uint64_t, 256> weight{};
    for (size_t i = 0; i < data.size();) {
        const uint8_t b = data[i];
        size_t n = 1;
        while (i + n < data.size() && data[i + n] == b) ++n;
        tokens.push_back({b, 0});
        // Bytes seen fewer than uncoded_below times get no weight of their own and count towards
        // the escape that will carry them.
        const bool coded = b != escape && seen[b] >= uncoded_below;
        ++weight[coded ? b : escape];
        if (n >= 3) {
            // Five equal bytes become the byte and a repeat of 4. A repeat is at least 2, so it
            // cannot be confused with the 0 that introduces a raw byte or the end.
            tokens.push_back({-1, uint32_t(n - 1)});
            ++weight[escape];
            i += n;
        } else {
            ++i;
        }
    }
    ++weight[escape];  // the end
    if (std::count_if(weight.begin(), weight.end(), [](uint64_t w) { return w != 0; }) < 2) {
        weight[escape == 0 ? 1 : 0] = 1;  // a code needs two symbols to fill its space
    }

    const auto length = code_lengths(weight);
    int longest = 0;
    std::array<uint32_t, 17> counts{};
    // Ordered by length and then by value, which is all that is needed to number the codes.
    std::vector<int> order;
    for (int l = 1; l <= 16; ++l) {
        for (int v = 0; v < 256; ++v) {
            if (length[v] == l) {
                order.push_back(v);
                ++counts[l];
                longest = l;
            }
        }
    }
    std::array<uint32_t, 256> code{};
    uint32_t first = 0;
    size_t k = 0;
    for (int l = 1; l <= longest; ++l) {
        // With one code of length 1 and two of length 2, the codes are 0, 10 and 11.
        if (l > 1) first = 2 * (first + counts[l - 1]);
        for (uint32_t c = 0; c < counts[l]; ++c) code[order[k++]] = first + c;
    }

    BitWriter w;
    w.bits(uint32_t(escape), 8);
    for (int l = 1; l <= longest; ++l) w.number(counts[l]);
    std::array<bool, 256> used{};
    int previous = 255;
    for (int v : order) {
        uint32_t steps = 0;
        for (int x = previous; x != v;) {
            x = (x + 1) & 255;
            if (!used[x]) ++steps;
        }
        w.number(steps - 1);
        used[v] = true;
        previous = v;
    }
    auto put = [&](int v) { w.bits(code[v], length[v]); };
    for (const Token& t : tokens) {
        if (t.byte < 0) {
            put(escape);
            w.number(t.repeat);
        } else if (t.byte != escape && length[t.byte] != 0) {
            put(t.byte);
        } else {
            put(escape);
            w.number(0);
            w.bit(0);
            w.bits(uint32_t(t.byte), 8);
        }
    }
    put(escape);
    w.number(0);
    w.bit(1);

    Bytes out = header(method, marker, uint32_t(input.size()));
    const Bytes body = w.finish();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes pairs(const Bytes& data, uint32_t whole, int maxpairs) {
    std::array<uint64_t, 256> seen{};
    for (uint8_t b : data) ++seen[b];
    std::vector<int> free_values;
    for (int v = 1; v < 256; ++v) {
        if (!seen[v]) free_values.push_back(v);
    }
    // The escape is never 0 (escape, 0 ends the data); a used one is written escaped.
    int escape = 1;
    // An unused value costs nothing as the escape; otherwise the rarest from 1 up is taken, and
    // with no free value left no pairs are made.
    if (!free_values.empty()) {
        escape = free_values.back();
        free_values.pop_back();
    } else {
        for (int v = 2; v < 256; ++v) {
            if (seen[v] < seen[escape]) escape = v;
        }
    }

    // Tokens 0..255 may pair; 256 + b is an escaped byte that never does.
    std::vector<int> tokens;
    tokens.reserve(data.size());
    for (uint8_t b : data) tokens.push_back(b == escape ? 256 + b : b);

    std::vector<std::array<uint8_t, 3>> table;
    std::vector<uint32_t> counter(65536);
    while (int(table.size()) < maxpairs && !free_values.empty()) {
        std::fill(counter.begin(), counter.end(), 0);
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i] < 256 && tokens[i + 1] < 256) ++counter[size_t(tokens[i] << 8 | tokens[i + 1])];
        }
        const auto best = std::max_element(counter.begin(), counter.end());
        // Each replacement saves one byte and a table entry costs three, so fewer than 3 cannot
        // pay. Overlaps count too: four equal bytes count 3 but give 2 pairs.
        if (*best < 3) break;
        const int a = int(best - counter.begin()) >> 8, b = int(best - counter.begin()) & 255;
        const int c = free_values.back();
        free_values.pop_back();
        // The new value may itself pair in a later round, so an entry can refer to values from
        // earlier ones.
        table.push_back({uint8_t(c), uint8_t(a), uint8_t(b)});
        size_t o = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (i + 1 < tokens.size() && tokens[i] == a && tokens[i + 1] == b) {
                // Rewrites in place, since o never passes i.
                tokens[o++] = c;
                ++i;
            } else {
                tokens[o++] = tokens[i];
            }
        }
        tokens.resize(o);
    }

    Bytes out = whole ? header(0x46, 0xFB, uint32_t(data.size()), true, whole)
                      : header(0x46, 0xFB, uint32_t(data.size()));
    out.push_back(uint8_t(escape));
    out.push_back(uint8_t(table.size()));
    for (const auto& t : table) out.insert(out.end(), t.begin(), t.end());
    for (int t : tokens) {
        // The cast below drops the 256, leaving the byte itself after its escape.
        if (t >= 256) out.push_back(uint8_t(escape));
        out.push_back(uint8_t(t));
    }
    out.push_back(uint8_t(escape));
    out.push_back(0);
    return out;
}

Bytes runs(const Bytes& data) {
    Bytes out = header(0x4A, 0xFB, uint32_t(data.size()));
    // Starting at 0 lets a first run of zeros do without a fill byte.
    uint8_t fill = 0;
    size_t pos = 0;
    auto worth = [&](size_t at) { return run_at(data, at) >= 3 || nibbles_at(data, at) >= 4; };
    while (pos < data.size()) {
        const size_t run = run_at(data, pos);
        const size_t group = nibbles_at(data, pos);
        // A run wins unless the nibble group is at least two longer: run 3 beats group 4 but loses
        // to group 5.
        if (run >= 3 && run + 1 >= group) {
            if (data[pos] == fill) {
                out.push_back(uint8_t(0x80 | run));
            } else {
                fill = data[pos];
                out.push_back(uint8_t(0x40 | run));
                out.push_back(fill);
            }
            pos += run;
        } else if (group >= 4) {
            // The first byte is kept whole and the rest give their low halves: 41 42 43 44 in hex
            // becomes C4 41 23 40, the last half being padding. The fill stays as it was.
            out.push_back(uint8_t(0xC0 | group));
            out.push_back(data[pos]);
            for (size_t i = 1; i < group; i += 2) {
                const uint8_t hi = data[pos + i] & 15;
                const uint8_t lo = i + 1 < group ? (data[pos + i + 1] & 15) : 0;
                out.push_back(uint8_t(hi << 4 | lo));
            }
            pos += group;
        } else {
            // Takes at least one byte, then stops where a run or group would pay, or at 63.
            size_t n = 1;
            while (pos + n < data.size() && n < 63 && !worth(pos + n)) ++n;
            out.push_back(uint8_t(n));
            out.insert(out.end(), data.begin() + long(pos), data.begin() + long(pos + n));
            pos += n;
        }
    }
    return out;
}

Bytes colour_block(uint16_t c0, uint16_t c1, const uint8_t rows[4]) {
    // Colours go low byte first, unlike the sizes in the header: 0x1234 is written 34 12.
    return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), rows[0], rows[1], rows[2], rows[3]};
}

// size is the caller's and is not worked out from the blocks, which are copied as given; the width
// goes high byte first.
Bytes colour_blocks(uint16_t width, uint32_t size, const Bytes& blocks) {
    Bytes out = header(0x18, 0xFB, size);
    out.push_back(0);
    out.push_back(uint8_t(width >> 8));
    out.push_back(uint8_t(width));
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

}  // namespace packwriter
