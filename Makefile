# Entry points on a fresh Debian 12 machine: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_GEN  := -G Ninja
# Rebuilds reuse earlier objects where ccache is installed; nothing needs it.
CCACHE     := $(shell command -v ccache 2>/dev/null)
LAUNCHER   := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

FUZZ_BUILD ?= build-fuzz

.PHONY: all deps configure build run test install bench asan fuzz fuzz-smoke format format-check clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNERWHISK_BENCH=OFF

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/fennerwhisk

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The program, its plug-in helper, the launcher and the icon under PREFIX, e.g.
# `make install PREFIX=~/.local`; DESTDIR=<folder> stages the files for a package.
install: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target fennerwhisk fennerwhisk-plugin-runner
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DFENNERWHISK_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/fennerwhisk_bench

# g++ rather than clang: clang 14 cannot build coroutines under UBSan.
asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
		-DFENNERWHISK_SANITIZE=ON -DFENNERWHISK_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The libFuzzer targets, with the code under test instrumented: run one as
# `build-fuzz/fuzz/fuzz_feed -max_total_time=300 <new-corpus-dir> fuzz/corpus/feed`.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DFENNERWHISK_FUZZ=ON -DFENNERWHISK_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(patsubst fuzz/%_fuzz.cpp,fuzz_%,$(wildcard fuzz/*_fuzz.cpp))

# What CI fuzzes: every target FUZZ_SECONDS on its corpus. New inputs go to a scratch folder,
# never into fuzz/corpus; a crash stops the run, its input kept in $(FUZZ_BUILD)/crashes/.
FUZZ_SECONDS ?= 5
fuzz-smoke: fuzz
	@mkdir -p $(FUZZ_BUILD)/crashes; scratch=$$(mktemp -d); trap 'rm -rf "$$scratch"' EXIT; \
	for source in fuzz/*_fuzz.cpp; do \
		name=$$(basename $$source _fuzz.cpp); mkdir -p $$scratch/$$name; \
		echo "fuzz-smoke: $$name, $(FUZZ_SECONDS) s"; \
		if ! $(FUZZ_BUILD)/fuzz/fuzz_$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
			-artifact_prefix=$(FUZZ_BUILD)/crashes/$$name- $$scratch/$$name fuzz/corpus/$$name \
			>$$scratch/$$name.log 2>&1; then \
			tail -n 60 $$scratch/$$name.log; exit 1; \
		fi; \
	done

SOURCES = $(shell git ls-files '*.cpp' '*.h')

format:
	clang-format-14 -i $(SOURCES)

format-check:
	clang-format-14 --dry-run -Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
