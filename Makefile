# The two set-up commands of the README, and the extra targets.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test bench fuzz configure build bootstrap clean

# Which packages scripts/bootstrap.sh installs: "run" (building and running)
# unless a target below asks for the test tools too; a target's choice holds
# for everything it depends on.
BOOTSTRAP_SET ?= run
test bench fuzz: BOOTSTRAP_SET = test
# The test suites are built for "make test" only: "make run" needs no test
# toolchain.
QV_BUILD_TESTS ?= OFF
test: QV_BUILD_TESTS = ON

bootstrap:
	@bash scripts/bootstrap.sh $(BOOTSTRAP_SET)

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DQV_BUILD_TESTS=$(QV_BUILD_TESTS) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/quorvane

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: bootstrap
	@cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DQV_BUILD_BENCH=ON -DQV_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR)-bench -j $(JOBS)
	@bash bench/run.sh $(BUILD_DIR)-bench

# Long fuzzing runs in their own build folder (clang, libFuzzer, ASan and
# UBSan): every harness for FUZZ_SECONDS, FUZZ_JOBS at a time; FUZZ_TARGETS
# picks some. Findings land in $(BUILD_DIR)-fuzz/findings/<harness>/.
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 8
FUZZ_TARGETS ?=
fuzz: bootstrap
	@cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DQV_BUILD_FUZZ=ON -DQV_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target qv_fuzzers
	@bash tests/fuzz/run.sh $(BUILD_DIR)-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(BUILD_DIR)-fuzz
