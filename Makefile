# Pinwall: `make run` and `make test` do everything on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps test-deps build run test tidy bench fuzz install uninstall deb clean

all: build

# What building and running need; test-deps adds what the tests need.
deps:
	@bash scripts/install-deps

test-deps:
	@bash scripts/install-deps --test

build: deps
	@bash scripts/build $(BUILD)

# The program alone: the tests are built by make test.
run: deps
	@bash scripts/build $(BUILD) pinwall
	@bash scripts/run $(BUILD)

test: test-deps
	@bash scripts/build $(BUILD)
	@bash scripts/test $(BUILD)

# clang-tidy over every file of src/ (make test checks only the files a branch changes).
tidy: test-deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@python3 scripts/check-tidy $(BUILD) --jobs $(JOBS)

fuzz: test-deps
	@bash scripts/build $(BUILD)
	@bash scripts/fuzz $(BUILD)

bench: test-deps
	@bash scripts/bench $(BUILD)-bench

# Installs into $(DESTDIR)$(PREFIX): bin/pinwall, share/pinwall/, the menu entry, the file types,
# the icons and the manual page. The installed files are listed in $(BUILD)/install_manifest.txt.
install: deps
	@bash scripts/build $(BUILD) pinwall pinwall_install_files
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what the last make install put there.
uninstall:
	@bash scripts/uninstall $(BUILD)

# The Debian package pinwall_<version>_<arch>.deb in $(BUILD).
deb: deps
	@bash scripts/build $(BUILD) pinwall pinwall_install_files
	@bash scripts/deb $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz
