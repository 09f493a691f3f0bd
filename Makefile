# The README's commands. Every target installs what is missing first.
.PHONY: all deps linux linux-release bench-build windows fuzz fuzz-run test test-linux test-windows run workbench bench screenshots workbench-screenshot format clean
.PHONY: release-programs install package windows-package

JOBS ?= $(shell nproc)
# Seconds each fuzz harness runs in `make test` (and `make fuzz-run`).
FUZZ_SECONDS ?= 5
WINEPREFIX_DIR := $(CURDIR)/build/windows/wineprefix
# make install PREFIX=... DESTDIR=...: where the programs go, and a staging
# root in front of it (for packagers).
PREFIX ?= /usr/local
DESTDIR ?=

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

# What install and package ship, built in Release: the programs and the
# man page.
release-programs: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux-release -j $(JOBS) --target lpt-eeprom-gui lpt-eeprom lpt-eeprom-workbench lpt-eeprom-pages

install: release-programs
	@DESTDIR="$(DESTDIR)" cmake --install build/linux --config Release --prefix "$(PREFIX)"

package: release-programs
	@cpack --config build/linux/CPackConfig.cmake -C Release -B build/linux/package >/dev/null
	@ls build/linux/package/*.deb

windows-package: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target lpt-eeprom lpt-eeprom-gui lpt-eeprom-workbench
	@cpack --config build/windows/CPackConfig.cmake -B build/windows/package >/dev/null
	@ls build/windows/package/*.zip

bench-build: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux-release -j $(JOBS) --target lpt-bench

windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# The fuzz harnesses: clang, libFuzzer and the sanitizers, a build of their own.
fuzz: deps
	@cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build/fuzz -j $(JOBS)

fuzz-run: fuzz
	@scripts/run-fuzz build/fuzz tests/fuzz $(FUZZ_SECONDS)

# The fuzz runs come first, so that the test runners' summaries close the output.
test: linux windows fuzz
	@$(MAKE) --no-print-directory fuzz-run test-linux test-windows

test-linux:
	@ctest --preset linux -j $(JOBS)

test-windows:
	@WINEPREFIX=$(WINEPREFIX_DIR) ctest --preset windows -j $(JOBS); rc=$$?; \
	  for prefix in $(WINEPREFIX_DIR) $(WINEPREFIX_DIR)-gui; do \
	    WINEPREFIX=$$prefix wineserver -k >/dev/null 2>&1; done; exit $$rc

run: linux-release
	@scripts/run-demo

# The workbench window on a simulated 25640 holding a demo image.
workbench: deps
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux-release -j $(JOBS) --target lpt-eeprom-workbench
	@scripts/run-workbench

bench: bench-build
	@build/linux/bench/Release/lpt-bench

# Retakes the window's pictures in docs/, both views on a virtual display.
screenshots: linux windows
	@scripts/install-deps screenshots
	@tests/ui/take-screenshots

workbench-screenshot: linux windows
	@scripts/install-deps screenshots
	@scripts/workbench-screenshot

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
