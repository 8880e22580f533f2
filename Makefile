# Pinwall: `make run` and `make test` do everything on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	@bash scripts/build $(BUILD)

# The program alone: the tests are built by make test.
run: deps
	@bash scripts/build $(BUILD) pinwall
	@bash scripts/run $(BUILD)

test: build
	@bash scripts/test $(BUILD)

fuzz: build
	@bash scripts/fuzz $(BUILD)

bench: deps
	@bash scripts/bench $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz
