# Two commands for a newcomer: `make` builds every program into build/bin,
# `make check` builds and runs every test (unit, program-level, a short fuzz
# run).  See README.md for the other targets.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 10
CMAKE ?= cmake

.PHONY: all configure check check-unit check-sanitize fuzz fuzz-short demo install bench clean

all: configure
	$(CMAKE) --build build -j $(JOBS)

configure:
	@test -f build/CMakeCache.txt || $(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo

check: check-unit fuzz-short

check-unit: all
	ctest --test-dir build -j $(JOBS) --output-on-failure

check-sanitize:
	@test -f build-sanitize/CMakeCache.txt || $(CMAKE) -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON
	$(CMAKE) --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-sanitize -j $(JOBS) --output-on-failure

# libFuzzer targets, built with clang; `make fuzz FUZZ_SECONDS=600` for a long run.
fuzz-short:
	@test -f build-fuzz/CMakeCache.txt || CC=clang CXX=clang++ $(CMAKE) -S . -B build-fuzz \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON
	$(CMAKE) -S . -B build-fuzz -DSUITE_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	$(CMAKE) --build build-fuzz -j $(JOBS) --target fuzz_all
	ctest --test-dir build-fuzz -L '^fuzz$$' -j $(JOBS) --output-on-failure

fuzz:
	$(MAKE) fuzz-short FUZZ_SECONDS=$(if $(filter 10,$(FUZZ_SECONDS)),300,$(FUZZ_SECONDS))

demo: all
	@bash demo/run.sh build/bin

install: all
	$(CMAKE) --install build --prefix $(PREFIX)

bench: all
	@for script in bench/*.sh; do [ -f "$$script" ] && bash "$$script"; done; true

clean:
	rm -rf build build-sanitize build-fuzz
