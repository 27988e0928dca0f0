# One entry point for newcomers and CI: `make test` sets up, builds and tests everything.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CTEST_ARGS ?=
PREFIX ?= /usr/local

.PHONY: setup configure build test bench run install clean

setup:
	bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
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

clean:
	rm -rf $(BUILD_DIR)
