# Two commands for a newcomer: `make` builds every program into build/bin,
# `make check` builds and runs every test (unit, program-level, a short fuzz
# run).  See README.md for the other targets.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 10
CMAKE ?= cmake
# ALL_IN_BIN=ON links test, [, uncompress and mail into PREFIX/bin as well.
ALL_IN_BIN ?= OFF
MAKEFLAGS += --no-print-directory
export JOBS CMAKE FUZZ_SECONDS

.PHONY: all configure check check-unit check-sanitize fuzz fuzz-short demo install uninstall bench clean

all: configure
	$(CMAKE) --build build -j $(JOBS)

configure:
	@test -f build/CMakeCache.txt || $(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Quiet: builds and failures are shown in full only when they fail; the last
# line is the verdict "N passed, N failed" across every stage (cmake/check.sh).
check:
	@bash cmake/check.sh check

check-sanitize:
	@bash cmake/check.sh sanitize

check-unit: all
	ctest --test-dir build -j $(JOBS) --output-on-failure

# libFuzzer targets, built with clang; `make fuzz FUZZ_SECONDS=600` for a long run.
# A clang configure that fails leaves no build-fuzz tree behind.
fuzz-short:
	@bash cmake/check.sh fuzz

fuzz:
	$(MAKE) fuzz-short FUZZ_SECONDS=$(if $(filter 10,$(FUZZ_SECONDS)),300,$(FUZZ_SECONDS))

demo: all
	@bash demo/run.sh build/bin

# Installed binaries are stripped; build/ keeps its debug information.
# Programs and pages go to PREFIX/lib/dosix, with links in PREFIX/bin and
# PREFIX/share/man/man1 for the names that are not standard commands.
install: configure
	@$(CMAKE) -S . -B build -DSUITE_INSTALL_ALL_IN_BIN=$(ALL_IN_BIN) >/dev/null
	$(CMAKE) --build build -j $(JOBS)
	$(CMAKE) --install build --prefix $(PREFIX) --strip

# Removes what the last `make install` wrote (build/install_manifest.txt).
uninstall:
	@bash cmake/uninstall.sh build

bench: all
	@for script in bench/*.sh; do [ -f "$$script" ] && bash "$$script"; done; true

clean:
	rm -rf build build-sanitize build-fuzz
