// Typical AWK patterns on a large input, per record: this library's
// match-only entry and its positions entry (the whole match) against the
// host C library's regexec and RE2 asked the same two questions.
#include <regex.h>  // the host's POSIX matcher, first (see regex/regex.h)

#include "regex/regex.h"

#include <benchmark/benchmark.h>
#if BENCH_WITH_RE2
#include <re2/re2.h>
#endif

#include <random>
#include <string>
#include <vector>

namespace {

// Times each pattern with every engine built in, and separately times the compiling of one fixed
// pattern. A match benchmark compiles its pattern once before the timed loop, then hands run_lines
// a small per-line test. run_lines passes over the whole input on each iteration and reports bytes
// and matches. The input is built on first use and then shared, so the engines see identical
// lines. Registration happens during static initialization, before main starts the runs.
struct bench_pattern {
    const char *name;
    const char *pattern;
    bool exponential_input;  // lines of 'a' that defeat a plain backtracker
};

// The rows cover success and failure: on the generated text, separator matches every line because
// there are at least six words, while alternation and anchored_class match none, as the text has
// no lowercase "alpha" and no colon. The benchmarks keep pointers to these rows, so the array must
// live as long as the process.
const bench_pattern patterns[] = {
    {"literal", "function", false},
    {"alternation", "alpha|bravo|charlie|delta", false},
    {"two_words", "val(ue)?|sum", false},
    {"separator", "[ \\t]+", false},
    {"anchored_class", "^[A-Z][a-z]+:", false},
    {"decimal", "[0-9]+\\.[0-9]+", false},
    {"dot_star_x", ".*x", false},
    {"field_space", "[ \\t]+[0-9]+$", false},
    {"a_or_a_star_b", "(a|a)*b", true},
};

// About 4 MB of lines of words and numbers, deterministic.
const std::vector<std::string> &text_lines() {
    // The lambda runs on the first call only, and its cost falls outside the timed loop because
    // run_lines receives the finished vector.
    static const std::vector<std::string> lines = [] {
        static const char *const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy",
                                            "dog", "Record", "value", "total", "sum", "awk", "print",
                                            "field", "line", "Alpha", "input", "output", "regex"};
        std::mt19937 random(42);
        std::vector<std::string> result;
        size_t total = 0;
        while (total < (4u << 20)) {
            std::string line;
            // Gives 6 to 15 words a line.
            int words_in_line = 6 + static_cast<int>(random() % 10);
            for (int i = 0; i < words_in_line; ++i) {
                if (i) line += ' ';
                // Of the 40 values, 0 to 19 pick a word directly, 20 to 22 write a decimal such as
                // "417.8", and 23 to 39 draw a word again. Direct indexing relies on the list
                // having exactly 20 words.
                unsigned choice = random() % 40;
                if (choice < 20)
                    line += words[choice];
                else if (choice < 23)
                    line += std::to_string(random() % 1000) + "." + std::to_string(random() % 100);
                else
                    line += words[random() % 20];
            }
            // The word list lacks "function", so the literal pattern matches just the lines
            // extended here, about one in fifty.
            if (random() % 50 == 0) line += " function";
            // A trailing number after a blank is what field_space looks for. A line ending in a
            // decimal does not satisfy it, since the digits before its end follow a point.
            if (random() % 10 == 0) line += " " + std::to_string(random() % 100000);
            // The extra one stands for a newline that is not stored. bytes_of leaves it out, so
            // the reported throughput counts only bytes the matchers are given.
            total += line.size() + 1;
            result.push_back(line);
        }
        return result;
    }();
    return lines;
}

const std::vector<std::string> &a_lines() {
    // With no 'b' in the line the match must fail, and (a|a)* offers two choices for each of the
    // 40 characters, so a plain backtracker could try about 2^40 paths before giving up.
    static const std::vector<std::string> lines(20000, std::string(40, 'a'));
    return lines;
}

const std::vector<std::string> &input_for(const bench_pattern &p) {
    return p.exponential_input ? a_lines() : text_lines();
}

int64_t bytes_of(const std::vector<std::string> &lines) {
    int64_t total = 0;
    for (const std::string &line : lines) total += static_cast<int64_t>(line.size());
    return total;
}

// The test is a template parameter so that the compiler can inline it, which keeps the harness's
// own cost per line small. Its bool result adds 0 or 1 to the count.
template <typename Match>
void run_lines(benchmark::State &state, const std::vector<std::string> &lines, Match match) {
    int64_t found = 0;
    for (auto _ : state) {
        for (const std::string &line : lines) found += match(line);
    }
    // Makes the sum count as used, so the optimizer cannot discard the matching that produced it.
    benchmark::DoNotOptimize(found);
    state.SetBytesProcessed(state.iterations() * bytes_of(lines));
    // The count runs over all iterations, so dividing gives matches per pass: 1500 found in 5
    // iterations is reported as 300. Engines can be compared by this figure however many
    // iterations each one ran.
    state.counters["matches"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void ours_matches(benchmark::State &state, const bench_pattern *p) {
    re_compiled record{};
    // A pattern that fails to compile marks the benchmark as an error instead of timing a useless
    // record.
    if (re_compile(&record, p->pattern, RE_EXTENDED | RE_NEWLINE_OK) != RE_OK) return state.SkipWithError("compile");
    run_lines(state, input_for(*p), [&](const std::string &line) {
        return re_matches_n(&record, line.data(), line.size(), 0) == RE_OK;
    });
    re_free(&record);
}

void ours_positions(benchmark::State &state, const bench_pattern *p) {
    re_compiled record{};
    if (re_compile(&record, p->pattern, RE_EXTENDED | RE_NEWLINE_OK) != RE_OK) return state.SkipWithError("compile");
    // The array length and the count passed to re_execute_n must stay equal.
    re_position positions[10];
    run_lines(state, input_for(*p), [&](const std::string &line) {
        return re_execute_n(&record, line.data(), line.size(), 10, positions, 0) == RE_OK;
    });
    re_free(&record);
}

void host_regexec(benchmark::State &state, const bench_pattern *p) {
    regex_t expression;
    // REG_NOSUB asks for a yes or no only, which fits the zero count and null array given to
    // regexec below.
    if (regcomp(&expression, p->pattern, REG_EXTENDED | REG_NOSUB) != 0) return state.SkipWithError("regcomp");
    run_lines(state, input_for(*p), [&](const std::string &line) {
        // regexec stops at a NUL, so it needs c_str; the generated lines contain none inside, and
        // the full line is searched.
        return regexec(&expression, line.c_str(), 0, nullptr, 0) == 0;
    });
    regfree(&expression);
}

void host_regexec_positions(benchmark::State &state, const bench_pattern *p) {
    regex_t expression;
    // REG_NOSUB must be absent here, or regexec would not fill in the match. One slot asks for the
    // whole match without groups.
    if (regcomp(&expression, p->pattern, REG_EXTENDED) != 0) return state.SkipWithError("regcomp");
    regmatch_t match[1];
    run_lines(state, input_for(*p), [&](const std::string &line) {
        return regexec(&expression, line.c_str(), 1, match, 0) == 0;
    });
    regfree(&expression);
}

#if BENCH_WITH_RE2
void re2_positions(benchmark::State &state, const bench_pattern *p) {
    RE2 expression(p->pattern, RE2::Quiet);
    if (!expression.ok()) return state.SkipWithError("RE2");
    re2::StringPiece match[1];
    run_lines(state, input_for(*p), [&](const std::string &line) {
        // UNANCHORED lets the match begin anywhere, as regexec does, and one slot receives the
        // overall match.
        return expression.Match(line, 0, line.size(), RE2::UNANCHORED, match, 1);
    });
}

void re2_partial(benchmark::State &state, const bench_pattern *p) {
    RE2 expression(p->pattern, RE2::Quiet);
    if (!expression.ok()) return state.SkipWithError("RE2");
    run_lines(state, input_for(*p), [&](const std::string &line) {
        // Without output arguments no positions are requested, so this is the counterpart of the
        // match-only entries.
        return RE2::PartialMatch(line, expression);
    });
}
#endif

// Compiling: dynamic expressions are compiled while a program runs.
const char *const compiled_pattern = "^[A-Z][a-z]+: ([0-9]+\\.[0-9]+|alpha|bravo)$";

void compile_ours(benchmark::State &state) {
    for (auto _ : state) {
        re_compiled record{};
        // Each iteration starts from a zeroed record and frees it, so the time covers compiling
        // and releasing together.
        benchmark::DoNotOptimize(re_compile(&record, compiled_pattern, RE_EXTENDED | RE_NEWLINE_OK));
        re_free(&record);
    }
}

void compile_regcomp(benchmark::State &state) {
    for (auto _ : state) {
        regex_t expression;
        benchmark::DoNotOptimize(regcomp(&expression, compiled_pattern, REG_EXTENDED));
        regfree(&expression);
    }
}

#if BENCH_WITH_RE2
void compile_re2(benchmark::State &state) {
    for (auto _ : state) {
        // The destructor runs at the end of each iteration, so releasing is timed here too.
        RE2 expression(compiled_pattern);
        benchmark::DoNotOptimize(expression.ok());
    }
}
#endif

// The match benchmarks come first: the CSV columns follow the first one's
// counters.
int register_all() {
    // The loop variable must be a reference: &p is kept until the benchmark runs, and the address
    // of a copy would dangle.
    for (const bench_pattern &p : patterns) {
        std::string base = std::string("match/") + p.name + "/";
        benchmark::RegisterBenchmark((base + "ours").c_str(), ours_matches, &p);
        benchmark::RegisterBenchmark((base + "ours_positions").c_str(), ours_positions, &p);
        benchmark::RegisterBenchmark((base + "regexec").c_str(), host_regexec, &p);
        benchmark::RegisterBenchmark((base + "regexec_positions").c_str(), host_regexec_positions, &p);
#if BENCH_WITH_RE2
        benchmark::RegisterBenchmark((base + "re2").c_str(), re2_partial, &p);
        benchmark::RegisterBenchmark((base + "re2_positions").c_str(), re2_positions, &p);
#endif
    }
    benchmark::RegisterBenchmark("compile/ours", compile_ours);
    benchmark::RegisterBenchmark("compile/regcomp", compile_regcomp);
#if BENCH_WITH_RE2
    benchmark::RegisterBenchmark("compile/re2", compile_re2);
#endif
    return 0;
}

// Exists for its initializer, which registers the benchmarks before BENCHMARK_MAIN's main looks
// for them.
const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
