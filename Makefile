# Front door over CMake. `make test` sets up a fresh Debian 12 machine, builds
# everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
BUILD   ?= build
BENCHBUILD ?= build-bench
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build test run bench fuzz tsan tsan-runtime clean format format-check

all: build

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
	  -DBALLYARD_SANITIZE=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --no-tests=error

# The program on the sample install the fixture writers build, from a release build of its
# own. With a display: the front end in a window. Without one: one computer-only match on
# SDL's dummy drivers, played to its end at full speed on the virtual clock, its record
# printed (the program's own output goes to run.log beside the install).
RUNBUILD ?= build-run
SAMPLE ?= $(RUNBUILD)/sample
RUN_SEED ?= 1
RUN_LIMIT ?= 900
RUN_ENV = BALLYARD_SETTINGS=$(abspath $(SAMPLE))/ballyard.ini
run: deps
	cmake -S . -B $(RUNBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALLYARD_TESTS=OFF \
	  -DBALLYARD_BENCH=OFF -DBALLYARD_FUZZ=OFF $(CMAKE_FLAGS)
	cmake --build $(RUNBUILD) -j $(JOBS)
	$(RUNBUILD)/sampledata $(SAMPLE)
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(RUN_ENV) $(RUNBUILD)/ballyard -w; \
	else \
	  rm -f $(SAMPLE)/match.txt; \
	  echo "No display: one computer-only match (seed $(RUN_SEED)), output in $(SAMPLE)/run.log"; \
	  $(RUN_ENV) SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BALLYARD_SEED=$(RUN_SEED) \
	    BALLYARD_VIRTUAL_CLOCK=150 BALLYARD_MATCH_RECORD=$(abspath $(SAMPLE))/match.txt \
	    timeout $(RUN_LIMIT) $(RUNBUILD)/ballyard -w -gS > $(SAMPLE)/run.log 2>&1 || \
	    { tail -20 $(SAMPLE)/run.log; echo "the match failed or did not end within $(RUN_LIMIT) s"; exit 1; }; \
	  cat $(SAMPLE)/match.txt; \
	fi

bench: deps
	cmake -S . -B $(BENCHBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALLYARD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCHBUILD) -j $(JOBS)
	@for b in $(BENCHBUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# The suite under ThreadSanitizer in its own folder; any report fails the test that made it.
# The seeded fuzz drivers run on one thread and stay with the AddressSanitizer build.
# tsan-runtime builds the same but runs only the test programs of the areas that start
# threads of their own: the runtime, the platform layers, the mixer and the lobby link
# (what CI runs; the whole suite under ThreadSanitizer would not fit its time).
TSANBUILD ?= build-tsan
TSAN_CONFIGURE = cmake -S . -B $(TSANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
	  -DBALLYARD_TSAN=ON -DBALLYARD_BENCH=OFF $(CMAKE_FLAGS)
TSAN_RUN = TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 $(TSAN_OPTIONS)" \
	  ctest --test-dir $(TSANBUILD) -j $(JOBS) --output-on-failure --no-tests=error
tsan: deps
	$(TSAN_CONFIGURE) -DBALLYARD_FUZZ=OFF -DBALLYARD_TEST_AREAS=""
	cmake --build $(TSANBUILD) -j $(JOBS)
	$(TSAN_RUN)

tsan-runtime: deps
	$(TSAN_CONFIGURE) -DBALLYARD_FUZZ=OFF -DBALLYARD_TEST_AREAS="tolm;platform;sound;lobby"
	cmake --build $(TSANBUILD) -j $(JOBS) --target tests_tolm tests_platform tests_sound tests_lobby
	$(TSAN_RUN)

# Real libFuzzer targets under clang: make fuzz FUZZ_TIME=60. Each target starts from
# its corpus folder in build-fuzz/corpus, which it fills with its seeds first; what it finds
# goes to build-fuzz/artifacts. Both by absolute path: some targets work in a folder of
# their own.
FUZZ_TIME ?= 30
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DBALLYARD_SANITIZE=ON -DBALLYARD_LIBFUZZER=ON -DBALLYARD_TESTS=OFF -DBALLYARD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz/fuzz_*; do \
	  corpus=$(CURDIR)/build-fuzz/corpus/$$(basename $$f); found=$(CURDIR)/build-fuzz/artifacts/$$(basename $$f); \
	  mkdir -p $$corpus $$found; \
	  echo "== $$f"; $$f $$corpus -max_total_time=$(FUZZ_TIME) -artifact_prefix=$$found/ || exit 1; done

clean:
	rm -rf $(BUILD) $(BENCHBUILD) $(TSANBUILD) $(RUNBUILD) build-fuzz

# The house style (.clang-format): `format` rewrites the C++ files changed since main (committed
# or not), `format-check` lists every C++ file of the tree that the style would change.
FORMAT_BASE ?= main
format: deps
	@{ git diff --name-only --diff-filter=ACMR $$(git merge-base $(FORMAT_BASE) HEAD); \
	   git ls-files --others --exclude-standard; } | grep -E '\.(cpp|h)$$' | sort -u | \
	  xargs -r clang-format -i --style=file

format-check: deps
	@out=$$(git ls-files '*.cpp' '*.h' | xargs -P $(JOBS) -n 40 sh -c \
	  'for f; do clang-format --style=file --dry-run -Werror "$$f" >/dev/null 2>&1 || echo "$$f"; done' sh); \
	  [ -z "$$out" ] || { echo "$$out" | sort; exit 1; }
