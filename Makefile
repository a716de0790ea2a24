# Set-up and the two everyday commands: `make run` and `make test`.
SHELL := /bin/bash
JOBS  ?= $(shell nproc)

DEBIAN_PACKAGES := cmake ninja-build g++ pkg-config ccache qt6-base-dev libsqlite3-dev sqlite3 \
	zlib1g-dev libminizip-dev libgtest-dev libgmock-dev googletest libbenchmark-dev \
	zip unzip poppler-utils

RELEASE_DIR := build/release
# The sanitizer build: no optimisation and line tables only. Compiling is most of a
# fresh `make test`; -O0 compiles in about three quarters of the time of -O1 and the
# tests run about as fast (they spend their time starting processes and waiting on links).
TEST_CXX_FLAGS := -O0 -g1 -DNDEBUG
TEST_DIR    := build/asan
# The test build compiles in batches of 8 files (KS_UNITY_TESTS for the test programs,
# KS_UNITY_LIBS for the libraries and programs): headers parsed once a batch cut the
# tests' compile to a third and the libraries' to about half.

export ASAN_OPTIONS := detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS := suppressions=$(CURDIR)/cmake/lsan.supp:print_suppressions=0
# The test programs share a precompiled header; ccache caches their objects only
# when told that the header's own time stamps and defines may be trusted.
export CCACHE_SLOPPINESS := pch_defines,time_macros
export UBSAN_OPTIONS := print_stacktrace=1:halt_on_error=1

.PHONY: all deps run test build release bench clean

all: release

# Installs only what is missing; silent when everything is there.
deps:
	@missing=$$(for p in $(DEBIAN_PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  SUDO=$$( [ $$(id -u) -eq 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing >/dev/null; \
	fi

release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKS_BUILD_TESTS=OFF -DKS_BUILD_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

# The main job: the sample project prepared, downloaded to two stand-in panels and
# uploaded back (tools/mainjob/run.sh); its projects stay in $(RELEASE_DIR)/mainjob.
run: release
	tools/mainjob/run.sh $(RELEASE_DIR)

build: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(TEST_CXX_FLAGS)" \
	    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(TEST_CXX_FLAGS)" -DKS_SANITIZE=ON -DKS_BUILD_BENCH=OFF -DKS_UNITY_TESTS=ON -DKS_UNITY_LIBS=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

test: build
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: release
	@for b in $(RELEASE_DIR)/bin/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
