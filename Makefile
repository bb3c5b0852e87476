# The two everyday commands are `make play` and `make test`; each installs what is missing first.
BUILD     ?= build
ASAN      ?= build-asan
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: play test bench asan fuzz deps build clean screenshots

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only what it runs: the game and the room server.
play: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target pitlane pitlane-server
	@bash scripts/play.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@bash scripts/bench.sh $(BUILD)

# The pictures in docs/screenshots/, drawn in a window on a private Xvfb display.
screenshots: build
	@bash scripts/screenshots.sh $(BUILD) docs/screenshots

asan: deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPITLANE_SANITIZE=ON -DPITLANE_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 600

# Each fuzzer runs FUZZ_SECONDS on its corpus folder under build-fuzz/corpus/, seeded with the
# shipped files that fuzz/seeds.txt names for it, with at most FUZZ_RSS_MB of memory. A target
# that finds a crash or runs out of memory is reported and the run goes on to the next one; the
# failed targets are listed at the end (their reports and inputs in build-fuzz/reports/).
FUZZ_SECONDS ?= 30
FUZZ_RSS_MB ?= 512
fuzz:
	@bash scripts/deps.sh fuzz
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPITLANE_FUZZ=ON -DPITLANE_RENDER=OFF
	cmake --build build-fuzz -j $(JOBS) --target $$(cd fuzz && ls *Fuzz.cpp | sed 's/\.cpp//')
	@bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_RSS_MB)

clean:
	rm -rf $(BUILD) $(ASAN) build-fuzz
