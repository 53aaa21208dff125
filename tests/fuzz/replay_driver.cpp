// Runs a libFuzzer entry point without libFuzzer: every file under the given
// paths is fed to it as it is, then a fixed number of deterministic mutations
// of each (bytes flipped, cut short, spliced), so builds made with g++ and the
// sanitizer build exercise each fuzz target on every test run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::vector<std::string> read_inputs(int argc, char **argv) {
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path root(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_regular_file(root, ec)) {
            std::ifstream in(root, std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            continue;
        }
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            std::ifstream in(it->path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return inputs;
}

void run(const std::string &input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

std::string mutate(const std::string &seed, const std::string &other, std::mt19937 &rng) {
    std::string s = seed;
    switch (rng() % 4) {
    case 0:
        for (int n = 1 + rng() % 4; n > 0 && !s.empty(); n--) s[rng() % s.size()] ^= char(1 << (rng() % 8));
        break;
    case 1:
        if (!s.empty()) s.resize(rng() % s.size());
        break;
    case 2:
        if (!other.empty()) s.insert(s.empty() ? 0 : rng() % s.size(), other.substr(rng() % other.size()));
        break;
    default:
        for (int n = 1 + rng() % 8; n > 0; n--) s.insert(s.empty() ? 0 : rng() % s.size(), 1, char(rng()));
        break;
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> inputs = read_inputs(argc, argv);
    inputs.emplace_back();
    std::mt19937 rng(12345);
    const char *rounds_text = std::getenv("FUZZ_REPLAY_ROUNDS");
    int rounds = rounds_text ? std::atoi(rounds_text) : 200;
    for (const std::string &input : inputs) run(input);
    for (int r = 0; r < rounds; r++)
        for (const std::string &input : inputs) run(mutate(input, inputs[rng() % inputs.size()], rng));
    std::printf("replayed %zu inputs, %d rounds of mutations\n", inputs.size(), rounds);
    return 0;
}
