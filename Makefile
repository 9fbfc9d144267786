# The two everyday commands: `make run` and `make test`.
PRESET ?= default
BUILD_DIR := build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup build run test sanitize bench format clean

all: build

setup:
	@sh tools/setup-deps

$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake --preset default

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build --preset default -j $(JOBS)

# Starts the program in data/, where the question bank and the printer file live.
run: build
	@mkdir -p data
	cd data && ../build/talno

test: build
	ctest --preset default -j $(JOBS)

sanitize: setup
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf build build-sanitize
