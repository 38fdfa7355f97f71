# Shortcuts for those who have make; `./run.sh` and `./test.sh` need nothing but bash.
BUILD ?= build
export BUILD

.PHONY: deps build run test bench install package fuzz clean

deps:
	@scripts/install-deps.sh

build:
	@scripts/build.sh

run:
	@./run.sh

test:
	@./test.sh

bench: build
	@bench/run.sh $(BUILD)

# PREFIX defaults to /usr/local; DESTDIR is honoured.
install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# A Debian package of the program in $(BUILD), made by CPack.
package: build
	@cd $(BUILD) && cpack -G DEB

# libFuzzer targets with sanitizers in build-fuzz/; FUZZ_SECONDS per target (default 60).
fuzz: deps
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD)
