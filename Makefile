# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing
# (scripts/install-deps), configure and build first. `make run` installs and builds only what the
# program needs; `make test`, `make bench`, `make demo`, `make torture` and `make fuzz` add the
# test set (mail servers, Xvfb, clang, GoogleTest, ...: scripts/install-deps --tests).
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps test-deps configure configure-tests build run test bench fuzz clean install package demo torture

all: build

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --tests

# A build folder made once; later changes of the build files are picked up by the build itself.
# Without an explicit choice the tests and benchmarks are built when their packages are present.
configure: deps
	@test -f $(BUILD_DIR)/build.ninja || $(CMAKE_CONFIGURE)

# The same folder with the tests and benchmarks switched on (a missing test package is then a
# configure error, never a silently smaller suite).
configure-tests: test-deps
	@grep -qx 'VELMORA_TESTS:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt 2>/dev/null \
	  && grep -qx 'VELMORA_BENCH:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt \
	  && test -f $(BUILD_DIR)/build.ninja \
	  || $(CMAKE_CONFIGURE) -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target velmora
	$(BUILD_DIR)/bin/velmora

test: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The kill test at length: at least TORTURE_KILLS (200) workers killed at random and planned
# moments while they receive, answer, file and delete, each followed by a check of the store;
# prints the figures. VELMORA_TORTURE_SEED=N repeats a run's choices.
TORTURE_KILLS ?= 200
torture: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS) --target velmora_torture_worker velmora_test_torture
	VELMORA_TORTURE_KILLS=$(TORTURE_KILLS) QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/velmora_test_torture

# The whole job on this computer: real POP3 and SMTP servers on loopback with a demo mailbox, a
# demo profile in a folder of its own (your own data is not touched), then the program on it.
demo: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS) --target velmora-demo
	$(BUILD_DIR)/bin/velmora-demo

# Installs the program, its supplied files, the menu entry, the icons and the metainfo below
# PREFIX (DESTDIR is honoured for staged installs).
# Both build only what gets installed (the program, its icons and supplied files).
PREFIX ?= /usr/local
INSTALLED_TARGETS = velmora velmora-formmail velmora_icons velmora_supplied_files
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(INSTALLED_TARGETS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package (.deb) in $(BUILD_DIR)/packages, installable with `apt install ./velmora_*.deb`.
package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(INSTALLED_TARGETS)
	cd $(BUILD_DIR) && cpack -G DEB

bench: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS)
	scripts/run-benchmarks $(BUILD_DIR)

fuzz: test-deps
	cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
	cmake --build $(BUILD_DIR)-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-fuzz
