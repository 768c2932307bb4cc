# Front door of the project. `make run` builds and starts ROSTELLA on the demo folder,
# `make test` builds and runs every test. See README.md.

BUILD      := build
ASAN_BUILD := build-asan
DEMO       := demo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test bench asan clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

$(DEMO)/NAMES.FIL: | build
	@$(BUILD)/rostella-init --sample $(DEMO)

run: build $(DEMO)/NAMES.FIL
	@cd $(DEMO) && ../$(BUILD)/rostella

test: build
	@ctest --preset release

bench: build
	@scripts/run-benchmarks.sh $(BUILD)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
