# The README's commands. Every target installs what is missing first.
.PHONY: all deps linux linux-release bench-build windows test test-linux test-windows run bench screenshots format clean

JOBS ?= $(shell nproc)
WINEPREFIX_DIR := $(CURDIR)/build/windows/wineprefix

all: linux

deps:
	@scripts/install-deps

linux: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux-debug -j $(JOBS)

# Release builds of just what `run` and `bench` start.
linux-release: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux-release -j $(JOBS) --target lpt-eeprom-gui lpt-eeprom

bench-build: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux-release -j $(JOBS) --target lpt-bench

windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

test: linux windows
	@$(MAKE) --no-print-directory test-linux test-windows

test-linux:
	@ctest --preset linux -j $(JOBS)

test-windows:
	@WINEPREFIX=$(WINEPREFIX_DIR) ctest --preset windows -j $(JOBS); rc=$$?; \
	  for prefix in $(WINEPREFIX_DIR) $(WINEPREFIX_DIR)-gui; do \
	    WINEPREFIX=$$prefix wineserver -k >/dev/null 2>&1; done; exit $$rc

run: linux-release
	@scripts/run-demo

bench: bench-build
	@build/linux/bench/Release/lpt-bench

# Retakes the window's pictures in docs/, both views on a virtual display.
screenshots: linux windows
	@scripts/install-deps screenshots
	@tests/ui/take-screenshots

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
