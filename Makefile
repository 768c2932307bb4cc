# Front door of the project. `make run` builds and starts ROSTELLA on the demo folder,
# `make test` builds and runs every test. See README.md.

BUILD      := build
ASAN_BUILD := build-asan
PKG_BUILD  := build-package
DEMO       := demo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local

# `make run` configures a new build tree without the tests and the benchmarks, so that running
# the program needs no test library; `make test` turns them on in the same tree (what is built
# already stays built). rostella-keys, which the key documentation sends users to, comes with
# the programs.
PROGRAM_ONLY := $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DROSTELLA_TESTS=OFF -DROSTELLA_BENCH=OFF)

.PHONY: all deps program-deps configure build programs run test bench asan install clean

all: build

deps:
	@scripts/install-deps.sh

program-deps:
	@scripts/install-deps.sh --program

configure: deps
	@cmake --preset release -DROSTELLA_TESTS=ON -DROSTELLA_BENCH=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

programs: program-deps
	@cmake --preset release $(PROGRAM_ONLY) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target rostella rostella-init rostella-keys

$(DEMO)/NAMES.FIL: | programs
	@$(BUILD)/rostella-init --sample $(DEMO)

run: programs $(DEMO)/NAMES.FIL
	@cd $(DEMO) && ../$(BUILD)/rostella

test: build
	@ctest --preset release

bench: build
	@scripts/run-benchmarks.sh $(BUILD)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan

# A Release build of the programs alone, installed stripped under PREFIX (DESTDIR for a
# package's staging tree).
install: program-deps
	@cmake --preset package >/dev/null
	@cmake --build $(PKG_BUILD) -j $(JOBS)
	@cmake --install $(PKG_BUILD) --strip --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PKG_BUILD)
