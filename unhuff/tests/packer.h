// A small packer for the tests, the fuzz seeds and the benchmark: writes
// the packed-file format for given data, with Huffman code lengths of its
// own or with lengths the caller chooses (to reach the deepest trees).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <queue>
#include <stdexcept>
#include <string>
#include <vector>

namespace unhuff_test {

inline constexpr int end_symbol = 256;
using CodeLengths = std::array<int, 257>;   // 0: the symbol does not occur

// Huffman code lengths of the bytes of `data` plus the end-of-data symbol,
// with the end-of-data symbol moved to the deepest level (the format puts
// it last there).  At least two leaves, as the format requires.
inline CodeLengths huffman_lengths(const std::string &data) {
    std::array<uint64_t, 257> counts{};
    for (unsigned char c : data) counts[c]++;
    counts[end_symbol] = 1;
    if (data.empty()) counts[0] = 1;   // a second leaf beside the end code
    struct Node { uint64_t weight; int index; };
    std::vector<std::pair<int, int>> children;   // internal nodes, indices 257...
    auto later = [](const Node &a, const Node &b) { return a.weight > b.weight || (a.weight == b.weight && a.index > b.index); };
    std::priority_queue<Node, std::vector<Node>, decltype(later)> queue(later);
    for (int s = 0; s < 257; s++)
        if (counts[s]) queue.push({counts[s], s});
    while (queue.size() > 1) {
        Node a = queue.top(); queue.pop();
        Node b = queue.top(); queue.pop();
        children.push_back({a.index, b.index});
        queue.push({a.weight + b.weight, int(256 + children.size())});
    }
    CodeLengths lengths{};
    std::function<void(int, int)> assign = [&](int node, int depth) {
        if (node < 257) { lengths[node] = depth; return; }
        assign(children[node - 257].first, depth + 1);
        assign(children[node - 257].second, depth + 1);
    };
    assign(queue.top().index, 0);
    int deepest = *std::max_element(lengths.begin(), lengths.end());
    for (int s = 0; s < 256; s++)
        if (lengths[s] == deepest && lengths[end_symbol] != deepest) std::swap(lengths[s], lengths[end_symbol]);
    return lengths;
}

// The packed file for `data` coded with `lengths`, which must form a
// complete canonical tree whose deepest level holds the end-of-data symbol.
inline std::string pack_with_lengths(const std::string &data, const CodeLengths &lengths) {
    int maxlev = lengths[end_symbol];
    if (maxlev < 1 || maxlev > 255) throw std::invalid_argument("end code length out of range");
    std::vector<std::vector<int>> by_level(maxlev + 1);
    for (int s = 0; s < 257; s++) {
        if (lengths[s] > maxlev) throw std::invalid_argument("end code is not on the deepest level");
        if (lengths[s] && s != end_symbol) by_level[lengths[s]].push_back(s);
    }
    by_level[maxlev].push_back(end_symbol);

    std::string out = {char(0x1F), char(0x1E)};
    for (int shift = 24; shift >= 0; shift -= 8) out += char(data.size() >> shift);
    out += char(maxlev);
    for (int level = 1; level <= maxlev; level++)
        out += char(by_level[level].size() - (level == maxlev ? 2 : 0));
    // Leaves take the highest codes of a level, in the order of the table.
    std::array<uint32_t, 257> code{};
    uint32_t internal = 1;
    for (int level = 1; level <= maxlev; level++) {
        uint32_t nodes = internal * 2;
        internal = nodes - uint32_t(by_level[level].size());
        for (size_t i = 0; i < by_level[level].size(); i++) {
            int s = by_level[level][i];
            code[s] = internal + uint32_t(i);
            if (s != end_symbol) out += char(s);
        }
    }
    if (internal != 0) throw std::invalid_argument("code lengths do not form a complete tree");

    unsigned char byte = 0;
    int filled = 0;
    auto put = [&](int symbol) {
        // Codes deeper than 32 bits begin with zero bits: the walk goes
        // through internal node 0 at every level until the code's own bits.
        for (int i = lengths[symbol] - 1; i >= 0; i--) {
            int bit = i < 32 ? (code[symbol] >> i) & 1 : 0;
            byte = uint8_t(byte << 1 | bit);
            if (++filled == 8) { out += char(byte); byte = 0; filled = 0; }
        }
    };
    for (unsigned char c : data) {
        if (!lengths[c]) throw std::invalid_argument("byte without a code");
        put(c);
    }
    put(end_symbol);
    if (filled) out += char(byte << (8 - filled));
    return out;
}

inline std::string pack(const std::string &data) { return pack_with_lengths(data, huffman_lengths(data)); }

// Lengths 1, 2, ..., depth-1 for the first bytes of `symbols` and `depth`
// for the last one and the end code: the deepest tree with that many leaves.
inline CodeLengths chain_lengths(const std::string &symbols) {
    CodeLengths lengths{};
    int depth = int(symbols.size());
    for (int i = 0; i + 1 < depth; i++) lengths[uint8_t(symbols[size_t(i)])] = i + 1;
    lengths[uint8_t(symbols.back())] = depth;
    lengths[end_symbol] = depth;
    return lengths;
}

} // namespace unhuff_test
