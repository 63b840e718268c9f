# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
NOX11_BUILD ?= build-nox11

.PHONY: run test build build-asan build-nox11 bench fuzz clean

# Only the window program, quietly: its build output goes to a log shown on failure.
run:
	@scripts/install-deps.sh run
	@mkdir -p $(BUILD)
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo && \
	   cmake --build $(BUILD) -j $(JOBS) --target tempora; } >$(BUILD)/make-run.log 2>&1 || \
	 { cat $(BUILD)/make-run.log; echo "make run: the build failed (log: $(BUILD)/make-run.log)"; exit 1; }
	@echo "Starting TEMPORA ($(BUILD)/tempora)"
	@$(BUILD)/tempora

build:
	@scripts/install-deps.sh test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPORA_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan:
	@scripts/install-deps.sh test
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTEMPORA_SANITIZE=ON -DTEMPORA_TESTS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The window program without the backend's own X11 calls: it must build where there are
# no X11 headers (it need not run here).
build-nox11:
	@scripts/install-deps.sh run
	@cmake -S . -B $(NOX11_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPORA_X11=OFF -DTEMPORA_TESTS=OFF >/dev/null
	@cmake --build $(NOX11_BUILD) -j $(JOBS) --target tempora

test: build build-asan build-nox11
	@echo "== tests (normal build)"
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

bench:
	@scripts/install-deps.sh bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTEMPORA_BENCH=ON -DTEMPORA_TESTS=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@bench/run.sh build-bench

fuzz:
	@scripts/install-deps.sh bench
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DTEMPORA_FUZZ=ON -DTEMPORA_TESTS=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target tempora_fuzz
	@mkdir -p build-fuzz/corpus && cp -n fuzz/corpus/* build-fuzz/corpus/
	@build-fuzz/fuzz/tempora_fuzz -max_total_time=$${FUZZ_SECONDS:-300} -timeout=20 \
		-print_final_stats=1 build-fuzz/corpus

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(NOX11_BUILD) build-bench build-fuzz
