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

.PHONY: all deps configure build test run bench clean screenshot install

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run-tavik "$(BUILD_DIR)" "$(RUN_DIR)"

screenshot: build
	@scripts/screenshot "$(BUILD_DIR)" "$(RUN_DIR)"

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR)
