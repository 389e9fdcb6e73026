# Front door: demo, test and deps install what is missing (apt-get, through
# scripts/install-deps.sh); install and deb use what is present. Configures with
# the CMake presets and builds with Ninja.
.PHONY: all deps build build-asan demo test test-default test-asan install uninstall deb bench fuzz format clean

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

# The kavsmi library, its headers, pkg-config and CMake files, the kavsmi tool
# with its manual page and bash completion, built on their own (no curses
# needed). PREFIX and DESTDIR as usual; the library folder follows
# GNUInstallDirs (lib/<multiarch> under /usr). Installs no packages: it builds
# with what is present and says what is missing.
PREFIX ?= /usr/local
install:
	@scripts/check-install-tools.sh
	cmake --preset library -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build --preset library
	cmake --install build/library --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ] && [ "$$(id -u)" = 0 ] && command -v ldconfig >/dev/null; then ldconfig; fi

# Removes what the last make install put in place (same DESTDIR).
uninstall:
	@scripts/uninstall.sh build/library/install_manifest.txt
	@if [ -z "$(DESTDIR)" ] && [ "$$(id -u)" = 0 ] && command -v ldconfig >/dev/null; then ldconfig; fi

# The Debian packages, built from a clean copy of the tree and checked by
# lintian; they land in build/deb.
deb:
	@scripts/build-deb.sh build/deb

bench: build
	@scripts/run-benchmarks.sh build/default

fuzz: build-asan
	ctest --preset asan -L fuzz

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
