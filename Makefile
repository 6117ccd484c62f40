# SPDX-License-Identifier: MIT
# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# `make test` also runs the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and every fuzz target for a bounded time; each in
# its own build directory.
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 20
PACKAGE_BUILD_DIR ?= build-package

# Any report fails the test that caused it. Leaks count too: the suppressions
# cover only libraries outside the project.
SANITIZER_ENV = \
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Tests never touch the user's CMOS file: each test that starts the program
# gives it its own folder, and the whole run gets a scratch state folder as
# well, removed after.
WITH_SCRATCH_STATE = state=$$(mktemp -d) && trap 'rm -rf "$$state"' EXIT && \
  export XDG_STATE_HOME="$$state" &&

.PHONY: all setup setup-run setup-package configure configure-run build run test test-unit \
  test-vm test-dosbox test-sanitize test-fuzz test-package package bench clean

all: build

# Each command installs only the Debian packages it needs (scripts/setup says
# which and why): `make run` the compiler, CMake and Qt; `make package` also
# the Debian tools; `make test` everything.
setup:
	@scripts/setup test
setup-run:
	@scripts/setup run
setup-package:
	@scripts/setup package

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DKRONVEL_BUILD_TESTS=ON -DKRONVEL_BUILD_BENCH=ON \
	  $(CMAKE_FLAGS) > /dev/null

# A build folder that `make run` configures first leaves the tests and
# benchmarks out, whose libraries it does not install; `make test` turns them on.
configure-run: setup-run
	@cmake -S . -B $(BUILD_DIR) -G Ninja \
	  $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-DKRONVEL_BUILD_TESTS=OFF -DKRONVEL_BUILD_BENCH=OFF) \
	  $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what it runs: the programs and the help file; `make test` builds the rest.
RUN_TARGETS = kronvel2 kronvel-report kronvel-dos kronvel_help_file

run: configure-run
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS)
	@$(BUILD_DIR)/app/kronvel2

# One after the other, so that the first failure stops the run.
test:
	@$(MAKE) --no-print-directory test-unit
	@$(MAKE) --no-print-directory test-vm
	@$(MAKE) --no-print-directory test-dosbox
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory test-fuzz
	@$(MAKE) --no-print-directory test-package

test-unit: build
	@$(WITH_SCRATCH_STATE) cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS)

# The host machine on the computer's own RTC, tested only inside a virtual PC
# (QEMU) that the stage boots; it says why when it is skipped.
test-vm: build
	@scripts/vm-test $(BUILD_DIR)

# The project's DOS probes under DOSBox and under kronvel-dos, compared line
# by line (about a minute); it says why when it is skipped.
test-dosbox: build
	@tests/dosbox/compare_with_dosbox.py $(BUILD_DIR)

test-sanitize: setup
	@cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DKRONVEL_SANITIZE=ON -DKRONVEL_BUILD_BENCH=OFF \
	  $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@$(WITH_SCRATCH_STATE) cd $(ASAN_BUILD_DIR) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS)

test-fuzz: setup
	@cmake -S fuzz -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ > /dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	@$(WITH_SCRATCH_STATE) fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

# The Debian package kronvel_<version>_<arch>.deb in $(PACKAGE_BUILD_DIR),
# built as Debian builds one: the source package from the working tree
# (debian/source/options leaves build folders out), unpacked there and built by
# dpkg-buildpackage (debian/rules). Every file's time is the last commit's, or
# the changelog entry's outside a git checkout, and so are the manual pages'
# dates: one commit, one package, byte for byte. The source package is made
# again from the unpacked tree, set to that time throughout and named
# kronvel-<version>, since the working tree's folder name and its files' times
# (when they were checked out) would otherwise be in it. No debug symbols
# package (noddebs): `dpkg-buildpackage` alone makes that one too.
PACKAGE_VERSION = $(shell dpkg-parsechangelog -S Version)
PACKAGE_ARCH = $(shell dpkg-architecture -qDEB_HOST_ARCH)
PACKAGE_DEB = $(PACKAGE_BUILD_DIR)/kronvel_$(PACKAGE_VERSION)_$(PACKAGE_ARCH).deb
PACKAGE_SOURCE = $(PACKAGE_BUILD_DIR)/kronvel_$(PACKAGE_VERSION).dsc
PACKAGE_TREE = kronvel-$(PACKAGE_VERSION)
PACKAGE_TIME = $(or $(shell [ -e .git ] && git log -1 --format=%ct 2> /dev/null), \
  $(shell dpkg-parsechangelog -S Timestamp))

package: setup-package
	@rm -rf $(PACKAGE_BUILD_DIR) && mkdir -p $(PACKAGE_BUILD_DIR)
	@echo "dpkg-buildpackage in $(PACKAGE_BUILD_DIR)/$(PACKAGE_TREE) (log: $(PACKAGE_BUILD_DIR)/package.log)"
	@cd $(PACKAGE_BUILD_DIR) && export SOURCE_DATE_EPOCH=$(PACKAGE_TIME) && { \
	  dpkg-source --tar-ignore=$(notdir $(PACKAGE_BUILD_DIR)) -b $(CURDIR) && \
	  dpkg-source -x $(notdir $(PACKAGE_SOURCE)) $(PACKAGE_TREE) && \
	  find $(PACKAGE_TREE) -exec touch -h -d @$$SOURCE_DATE_EPOCH {} + && \
	  dpkg-source -b $(PACKAGE_TREE) && \
	  cd $(PACKAGE_TREE) && DEB_BUILD_OPTIONS="noddebs $$DEB_BUILD_OPTIONS" \
	    dpkg-buildpackage -us -uc -b -j$(JOBS); } > package.log 2>&1 \
	  || { cat $(abspath $(PACKAGE_BUILD_DIR))/package.log; exit 1; }
	@ls $(PACKAGE_DEB)

# Unpacks the package into a scratch root, validates it and the source package
# and runs the programs from there.
test-package: package
	@SOURCE_DATE_EPOCH=$(PACKAGE_TIME) tests/package/check_package.sh $(PACKAGE_DEB) $(PACKAGE_SOURCE)

# Performance figures beside a bare Qt window (several minutes; not part of
# `make test`): a Release build in its own directory, see scripts/measure.
BENCH_BUILD_DIR ?= build-release

bench: setup
	@BUILD_DIR=$(BENCH_BUILD_DIR) JOBS=$(JOBS) scripts/measure
	@scripts/vm-test --bench $(BENCH_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR) $(PACKAGE_BUILD_DIR)
