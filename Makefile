# The everyday commands: `make run`, `make test` and `make package`.
#   run      builds the program alone (build-release/) and starts it in data/
#   test     builds the program, every test and benchmark (build/) and runs the tests
#   package  builds the Debian package build-release/talno_X.Y.Z_<arch>.deb
# Each first installs the Debian packages it needs (tools/setup-deps).
BUILD_DIR := build
RELEASE_DIR := build-release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# clang-format, clang-tidy, clang and llvm-cov are found by tools/llvm-tool,
# under their plain names or the newest versioned ones.
LLVM_TOOL := sh tools/llvm-tool

.PHONY: all setup setup-checks build run test test-clang package sanitize \
	bench format format-check lint shellcheck clean fuzz fuzz-ci faults \
	coverage

all: build

setup:
	@sh tools/setup-deps test

# The tools of the checks: clang, clang-tidy, clang-format, llvm-cov,
# shellcheck.
setup-checks:
	@sh tools/setup-deps checks

# A preset that changes reconfigures the build folders made from it.
$(BUILD_DIR)/CMakeCache.txt: CMakePresets.json | setup
	cmake --preset default

$(RELEASE_DIR)/CMakeCache.txt: CMakePresets.json
	@sh tools/setup-deps run
	cmake --preset release

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build --preset default -j $(JOBS)

# Starts the program in data/, where the question bank and the printer file live.
run: $(RELEASE_DIR)/CMakeCache.txt
	@sh tools/setup-deps run
	cmake --build --preset release -j $(JOBS) --target talno
	@mkdir -p data
	cd data && ../$(RELEASE_DIR)/talno

test: build
	ctest --preset default -j $(JOBS)

package: $(RELEASE_DIR)/CMakeCache.txt
	@sh tools/setup-deps package
	cmake --build --preset release -j $(JOBS)
	cpack --preset release

# Every test under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, g++ (build-sanitize/); any report fails. CI
# runs the tests under the same sanitizers in the clang build instead.
sanitize: setup
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# The program and every test built with clang under AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer, warnings as errors
# (build-clang/), and the tests run; any report fails. The same build holds
# the libFuzzer targets that `make fuzz-ci` runs.
test-clang: setup setup-checks
	cmake --preset clang
	cmake --build --preset clang -j $(JOBS)
	ctest --preset clang -j $(JOBS)

# The probes at length. `make fuzz` drives the whole program with random keys
# for FUZZ_SECONDS under the sanitizers (FUZZ_SEED picks the run), then runs
# each libFuzzer target of fuzz/ for FUZZ_SECONDS (clang, build-fuzz/), and
# again with inputs up to FUZZ_MAX_LEN bytes (1 MiB) and FUZZ_TIMEOUT
# seconds (10) an input, which finds a reader slower than linear;
# `make fuzz-ci` runs each libFuzzer target of the clang build FUZZ_CI_RUNS
# times from its committed corpus with a fixed seed, as CI does;
# `make faults` breaks every file call of every flow in turn.
FUZZ_SECONDS ?= 60
FUZZ_SEED ?= $(shell date +%s)
FUZZ_CI_RUNS ?= 20000
fuzz: setup-checks
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS) --target talno_key_fuzzer
	build-sanitize/talno_key_fuzzer --seconds $(FUZZ_SECONDS) --seed $(FUZZ_SEED)
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target talno_fuzzers
	sh tools/run-fuzzers build-fuzz $(FUZZ_SECONDS)

fuzz-ci: setup setup-checks
	cmake --preset clang
	cmake --build --preset clang -j $(JOBS) --target talno_fuzzers
	sh tools/run-fuzzers build-clang $(FUZZ_CI_RUNS) ci

# Every test with clang's source-based coverage (build-coverage/): the line
# and branch totals of src/ and an HTML report in build-coverage/html/.
coverage: setup-checks
	cmake --preset coverage
	cmake --build --preset coverage -j $(JOBS)
	JOBS=$(JOBS) sh tools/coverage

faults: build
	$(BUILD_DIR)/talno_fault_loop

bench: build
	@for b in $(BUILD_DIR)/bench/*; do echo "== $$b"; $$b; done

format: setup-checks
	clang_format=$$($(LLVM_TOOL) clang-format) && \
	  "$$clang_format" -i $$(git ls-files '*.cc' '*.h')

# Fails on any tracked source that `make format` would change.
format-check: setup-checks
	clang_format=$$($(LLVM_TOOL) clang-format) && \
	  "$$clang_format" --dry-run --Werror $$(git ls-files '*.cc' '*.h')
	@echo "format-check: every tracked source is formatted"

# clang-tidy (.clang-tidy) on every source of the compile database.
lint: setup-checks build
	@LINT_JOBS=$(JOBS) sh tools/lint $(BUILD_DIR)

# shellcheck on every shell script of the repository.
shellcheck: setup-checks
	@sh tools/shellcheck-all

clean:
	rm -rf build build-release build-sanitize build-clang build-fuzz \
	  build-coverage
