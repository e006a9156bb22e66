# The two commands of the README: `make run` and `make test`. Both install the Debian
# packages they need first (scripts/install-deps.sh, one dpkg-query when all are present):
# `make run` those that building and running the program need, `make test` and `make
# bench` the tests' and the benchmarks' too.
# `make run` builds the program and its modules only; `make test` the tests, their
# helper programs and the program the end-to-end tests drive; `make bench` the benchmarks.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
DEPS_FLAGS ?=
test bench: DEPS_FLAGS = --tests

.PHONY: all deps configure build run test bench clean

all: build

deps:
	bash scripts/install-deps.sh $(DEPS_FLAGS)

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/vastel $(ARGS)

test: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tests
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 900

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench
	bash scripts/run-benchmarks.sh $(BUILD_DIR)/bench

clean:
	rm -rf $(BUILD_DIR)
