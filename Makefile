# Front door: every command installs what is missing, configures with the CMake
# presets and builds with Ninja.
.PHONY: all deps build build-asan demo test test-default test-asan install bench fuzz format clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan

# Opens the installer front end in a scratch copy of the sample kit, so what the
# kit's script records never lands in the source tree. Only the program is built:
# a newcomer should not wait for the test suites first.
demo: deps
	cmake --preset default
	cmake --build --preset default --target orim_ui
	@scripts/run-demo.sh build/default/installer/orim_ui

test: test-default test-asan

test-default: build
	ctest --preset default

test-asan: build-asan
	ctest --preset asan

# The kavsmi library, its headers, pkg-config and CMake files and the kavsmi
# tool, built on their own (no curses needed). PREFIX and DESTDIR as usual.
PREFIX ?= /usr/local
install: deps
	cmake --preset library
	cmake --build --preset library
	cmake --install build/library --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ] && [ "$$(id -u)" = 0 ] && command -v ldconfig >/dev/null; then ldconfig; fi

bench: build
	@scripts/run-benchmarks.sh build/default

fuzz: build-asan
	ctest --preset asan -L fuzz

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
