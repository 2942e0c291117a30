# Two set-up commands: `make run` and `make test`. Everything they need is
# installed by scripts/install-deps (Debian packages only).
BUILD_DIR ?= build
RUN_DIR   ?= $(CURDIR)/run
PREFIX    ?= /usr/local
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

# Compiler cache keys relative to the checkout, so a fresh clone in another
# folder (CI) reuses what an earlier build compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build test test-sanitized check-format run bench fuzz clean screenshot install

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The sources keep .clang-format: a drift fails the tests before anything runs.
check-format: deps
	@scripts/check-format

test: check-format build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@if [ -x scripts/test-sanitized ]; then scripts/test-sanitized; fi

# The core tests and the fuzz seed corpora again under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build directory of their own.
test-sanitized: deps
	@scripts/test-sanitized

run: build
	@scripts/run-tavik "$(BUILD_DIR)" "$(RUN_DIR)"

screenshot: build
	@scripts/screenshot "$(BUILD_DIR)" "$(RUN_DIR)"

# Tavik next to its peers on a corpus of Debian documentation (not part of `test`).
bench: build
	@scripts/install-deps --bench
	@if [ -x bench/run.sh ]; then bench/run.sh "$(BUILD_DIR)"; \
	 else for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; fi

# Every fuzz harness for a bounded time (FUZZ_SECONDS each).
fuzz: deps
	@fuzz/run.sh

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR)
