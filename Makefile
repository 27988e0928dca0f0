# One entry point for newcomers and CI: `make test` sets up, builds and tests everything.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CTEST_ARGS ?=
PREFIX ?= /usr/local
# Objects carry functions and line tables (backtraces, sanitizer reports); DEBUG_INFO=full for debugging.
DEBUG_INFO ?= lines
# The test programs' own sources at -O1 (the libraries under test keep -O2): a quicker build.
TEST_OPTIMIZE ?= -O1
# Test sources compiled eight to a unit (1: one each): they share the parse of their headers and mocks.
TEST_UNITY ?= 8
BUILD_OPTIONS = -DLYX_DEBUG_INFO=$(DEBUG_INFO) -DLYX_TEST_OPTIMIZE=$(TEST_OPTIMIZE) -DLYX_TEST_UNITY=$(TEST_UNITY)

.PHONY: setup configure build test bench run install clean sanitize sanitize-stress fuzz

setup:
	bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(BUILD_OPTIONS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build sanitize-stress
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# Starts the viewer with a simulated GigE Vision camera in a private network namespace (needs root), on
# the user's display or, without one, on a virtual display with a screenshot in build/screenshots.
run: build
	cmake --build $(BUILD_DIR) --target run_viewer

# Headers, libraries, producer, console tools, the CMake package and pkg-config files under $(PREFIX).
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target run_benchmarks

# Every source of the sanitizer builds at -O1, as the sanitizers advise (a third less compile time than -O2).
SANITIZE_OPTIMIZE ?= -O1
SANITIZE_CONFIG = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(BUILD_OPTIONS) -DLYX_GUI=OFF \
  -DLYX_BUILD_BENCH=OFF -DLYX_SANITIZE_OPTIMIZE=$(SANITIZE_OPTIMIZE)
SANITIZE_ENV = UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# The libraries and their tests (no widgets) under AddressSanitizer with UndefinedBehaviorSanitizer in
# build-asan, then the stress tests and the tests of the threaded folders (SDK, camera, vision base,
# region engine, transport and producer, viewer logic) under ThreadSanitizer in build-tsan. Any finding
# fails its test.
sanitize: setup
	cmake -S . -B build-asan $(SANITIZE_CONFIG) -DLYX_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) -LE "corpus|slow|style" $(CTEST_ARGS)
	cmake -S . -B build-tsan $(SANITIZE_CONFIG) -DLYX_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target threaded_tests
	cd build-tsan && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) -L "stress|threaded" \
	  -LE "corpus|slow|style" $(CTEST_ARGS)

# Part of `make test`: only the programs with tests labelled `stress` (SDK, vision base, transport), built
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan, and those tests run.
sanitize-stress: setup
	cmake -S . -B build-asan $(SANITIZE_CONFIG) -DLYX_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS) --target stress_tests
	cd build-asan && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) -L stress

# Every libFuzzer target of the tree with every library under them instrumented (clang), in build-fuzz, each
# with its seeds in build-fuzz/fuzz; run one with e.g.
# build-fuzz/bin/fuzz_gvcp_ack -max_total_time=600 build-fuzz/fuzz/fuzz_gvcp_ack_seeds
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
	  -DLYX_BUILD_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-fuzz
