# Shortcuts for those who have make; `./run.sh` and `./test.sh` need nothing but bash.
BUILD ?= build
export BUILD

.PHONY: deps build run test bench install package clean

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

clean:
	rm -rf $(BUILD)
