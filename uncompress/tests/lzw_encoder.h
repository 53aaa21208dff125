// A small LZW compressor for the tests and the fuzz seeds: writes the .Z
// format for any maxbits and either mode, can clear the table at chosen
// points, and can write hand-made code sequences (to reach corrupt cases).
//
// The code writer follows the reader's rules: a group of n_bits bytes holds
// eight codes; it is closed early (padded to its full size) when the width
// grows or after a clear; the width grows when the reader's free_ent, which
// the writer tracks, passes the largest code of the current width.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <string>
#include <vector>

namespace uncompress_test {

class CodeWriter {
public:
    CodeWriter(int maxbits, bool block_mode)
        : maxbits_(maxbits), block_mode_(block_mode), maxmaxcode_(1u << maxbits),
          free_ent_(block_mode ? 257 : 256) {
        out_ = {char(0x1F), char(0x9D), char(maxbits | (block_mode ? 0x80 : 0))};
    }

    void write(unsigned code) {
        if (free_ent_ > maxcode_) {
            close_group();
            n_bits_++;
            maxcode_ = n_bits_ == maxbits_ ? maxmaxcode_ : (1u << n_bits_) - 1;
        }
        put_bits(code);
        if (code == 256 && block_mode_) {
            close_group();
            n_bits_ = 9;
            maxcode_ = 511;
            free_ent_ = 257;
            started_ = false;
        } else if (!started_) {
            started_ = true;
        } else if (free_ent_ < maxmaxcode_) {
            free_ent_++;
        }
    }

    // The reader's free_ent before the next code.
    unsigned free_ent() const { return free_ent_; }

    std::string finish() {
        size_t bytes = (group_bits_ + 7) / 8;
        out_.append(group_, 0, bytes);
        group_.clear();
        group_bits_ = 0;
        return out_;
    }

private:
    int maxbits_;
    bool block_mode_;
    unsigned maxmaxcode_;
    unsigned free_ent_;
    bool started_ = false;
    int n_bits_ = 9;
    unsigned maxcode_ = 511;
    std::string out_;
    std::string group_;
    size_t group_bits_ = 0;

    void put_bits(unsigned code) {
        group_.resize(size_t(n_bits_), '\0');
        for (int i = 0; i < n_bits_; i++, group_bits_++)
            if (code >> i & 1) group_[group_bits_ / 8] = char(group_[group_bits_ / 8] | 1 << (group_bits_ % 8));
        if (group_bits_ == size_t(8 * n_bits_)) close_group();
    }
    void close_group() {
        if (group_bits_ == 0) return;
        group_.resize(size_t(n_bits_), '\0');
        out_ += group_;
        group_.clear();
        group_bits_ = 0;
    }
};

// Compresses `data`; in block mode a clear code follows every
// `clear_every` codes (0: never).
inline std::string compress(const std::string &data, int maxbits, bool block_mode, size_t clear_every = 0) {
    CodeWriter writer(maxbits, block_mode);
    if (data.empty()) return writer.finish();
    const unsigned maxmaxcode = 1u << maxbits;
    std::unordered_map<uint32_t, unsigned> table;   // (code << 8 | byte) -> code
    table.reserve(maxmaxcode);
    unsigned free_ent = block_mode ? 257 : 256;
    unsigned current = uint8_t(data[0]);
    size_t written = 0;
    for (size_t i = 1; i < data.size(); i++) {
        uint8_t c = uint8_t(data[i]);
        auto found = table.find(current << 8 | c);
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        writer.write(current);
        written++;
        if (free_ent < maxmaxcode) table[current << 8 | c] = free_ent++;
        if (block_mode && clear_every && written % clear_every == 0) {
            writer.write(256);
            table.clear();
            free_ent = 257;
        }
        current = c;
    }
    writer.write(current);
    return writer.finish();
}

// A stream of exactly these codes.
inline std::string code_stream(const std::vector<unsigned> &codes, int maxbits = 12, bool block_mode = true) {
    CodeWriter writer(maxbits, block_mode);
    for (unsigned code : codes) writer.write(code);
    return writer.finish();
}

} // namespace uncompress_test
