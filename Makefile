# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-asan
NOX11_BUILD ?= build-nox11
WEB_BUILD ?= build-web
# emcc runs its JavaScript optimiser under node, with the distribution's node modules.
WEB_NODE_PATH := $(or $(NODE_PATH),/usr/share/nodejs)
PREFIX ?= /usr/local

.PHONY: run test build build-asan build-nox11 web bench fuzz clean install uninstall package

# Only the window program, quietly: its build output goes to a log shown on failure.
# ARGS are given to it: make run ARGS=lessons/2-base-process.lesson
run:
	@scripts/install-deps.sh run
	@mkdir -p "$(BUILD)"
	@{ cmake -S . -B "$(BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo && \
	   cmake --build "$(BUILD)" -j $(JOBS) --target tempora; } >"$(BUILD)/make-run.log" 2>&1 || \
	 { cat "$(BUILD)/make-run.log"; echo "make run: the build failed (log: $(BUILD)/make-run.log)"; exit 1; }
	@echo "Starting TEMPORA ($(BUILD)/tempora)"
	@"$(BUILD)/tempora" $(ARGS)

build:
	@scripts/install-deps.sh test
	@cmake -S . -B "$(BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPORA_TESTS=ON \
		-DTEMPORA_WEB_DIR="$(CURDIR)/$(WEB_BUILD)" >/dev/null
	@cmake --build "$(BUILD)" -j $(JOBS)

# The program's own tests under the sanitizers; the page's and the install's run in the
# normal build only (the same page, the same package scripts).
build-asan:
	@scripts/install-deps.sh test
	@cmake -S . -B "$(ASAN_BUILD)" -DCMAKE_BUILD_TYPE=Debug -DTEMPORA_SANITIZE=ON -DTEMPORA_TESTS=ON \
		-DTEMPORA_WEB_DIR= >/dev/null
	@cmake --build "$(ASAN_BUILD)" -j $(JOBS)

# The window program without the backend's own X11 calls: it must build where there are
# no X11 headers (it need not run here).
build-nox11:
	@scripts/install-deps.sh run
	@cmake -S . -B "$(NOX11_BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPORA_X11=OFF -DTEMPORA_TESTS=OFF >/dev/null
	@cmake --build "$(NOX11_BUILD)" -j $(JOBS) --target tempora

# The page: build-web/tempora.html (one file) and index.html + tempora.js + tempora.wasm.
web:
	@scripts/install-deps.sh web
	@NODE_PATH="$(WEB_NODE_PATH)" emcmake cmake -S . -B "$(WEB_BUILD)" -DCMAKE_BUILD_TYPE=Release >/dev/null
	@NODE_PATH="$(WEB_NODE_PATH)" cmake --build "$(WEB_BUILD)" -j $(JOBS)

# puppeteer-core for the browser tests, as pinned in the lock file.
node_modules/.package-lock.json: package.json package-lock.json
	@scripts/install-deps.sh test
	@npm ci --no-audit --no-fund --loglevel=error

# The browser suites run once, against the one page, after the rest; one that fails is run
# once more: a browser engine under load now and then loses a page or its driver (a real
# fault fails twice).
CTEST_PROGRAM = ctest --output-on-failure -j $(JOBS) -LE browser
CTEST_BROWSERS = ctest --output-on-failure -j $(JOBS) -L browser --repeat until-pass:2
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test: build build-asan build-nox11 web node_modules/.package-lock.json
	@echo "== tests (normal build)"
	@cd "$(BUILD)" && $(CTEST_PROGRAM)
	@echo "== tests in the browsers (normal build)"
	@cd "$(BUILD)" && $(CTEST_BROWSERS)
	@echo "== the program's tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
	@cd "$(ASAN_BUILD)" && $(SANITIZER_ENV) $(CTEST_PROGRAM)

bench: web node_modules/.package-lock.json
	@scripts/install-deps.sh bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTEMPORA_BENCH=ON -DTEMPORA_TESTS=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@WEB_BUILD="$(WEB_BUILD)" bench/run.sh build-bench

fuzz:
	@scripts/install-deps.sh bench
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DTEMPORA_FUZZ=ON -DTEMPORA_TESTS=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target tempora_fuzz script_reader_fuzz lesson_reader_fuzz
	@mkdir -p build-fuzz/corpus build-fuzz/corpus-script build-fuzz/corpus-lesson
	@cp -n fuzz/corpus/* build-fuzz/corpus/
	@cp -n fuzz/corpus-script/* build-fuzz/corpus-script/
	@cp -n fuzz/corpus-lesson/* build-fuzz/corpus-lesson/
	@echo "== fuzz: key sessions in the program"
	@build-fuzz/fuzz/tempora_fuzz -max_total_time=$${FUZZ_SECONDS:-300} -timeout=20 \
		-print_final_stats=1 build-fuzz/corpus
	@echo "== fuzz: the script reader"
	@build-fuzz/fuzz/script_reader_fuzz -max_total_time=$${FUZZ_SECONDS:-300} -timeout=20 \
		-max_len=4096 -print_final_stats=1 build-fuzz/corpus-script
	@echo "== fuzz: the lesson reader"
	@build-fuzz/fuzz/lesson_reader_fuzz -max_total_time=$${FUZZ_SECONDS:-300} -timeout=20 \
		-max_len=4096 -print_final_stats=1 build-fuzz/corpus-lesson

# make install [PREFIX=/usr/local] [DESTDIR=DIR]: what `make build` made. Nothing is built
# here, so `sudo make install` leaves the build folder the user's.
install:
	@test -x "$(BUILD)/tempora-script" || { echo "install: nothing built in $(BUILD); run make build first"; exit 1; }
	@DESTDIR="$(DESTDIR)" PREFIX="$(PREFIX)" scripts/install.sh "$(BUILD)"

# make uninstall [PREFIX=/usr/local] [DESTDIR=DIR]: removes what the last `make install` put
# down there, from the list it kept, and only the files TEMPORA installs.
uninstall:
	@DESTDIR="$(DESTDIR)" PREFIX="$(PREFIX)" scripts/uninstall.sh "$(BUILD)/installed-files.txt" \
		"$(BUILD)/tempora-install-paths.txt"

# make package: $(BUILD)/tempora_VERSION_ARCH.deb, with the page. Only what the package
# holds is built (the programs, the page, the icons, the manual pages), not the tests.
package: web
	@scripts/install-deps.sh test
	@cmake -S . -B "$(BUILD)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMPORA_TESTS=ON \
		-DTEMPORA_WEB_DIR="$(CURDIR)/$(WEB_BUILD)" >/dev/null
	@test -f "$(WEB_BUILD)/tempora.html" || { echo "package: $(WEB_BUILD)/tempora.html is missing"; exit 1; }
	@cmake --build "$(BUILD)" -j $(JOBS) --target tempora_installed
	@cd "$(BUILD)" && cpack -G DEB --config CPackConfig.cmake

clean:
	rm -rf "$(BUILD)" "$(ASAN_BUILD)" "$(NOX11_BUILD)" "$(WEB_BUILD)" build-bench build-fuzz
