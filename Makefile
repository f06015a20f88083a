# GameList: cross-built for Windows with MinGW-w64, tested under Wine.
#   make test    set up what is missing, build both architectures, run every test
#   make build   set up and build both architectures
#   make bench   build the 32-bit tree and run every benchmark in bench/
#   make fuzz    build the 32-bit tree and feed 10,000 mutated files of each format to the readers
#   make demo    build everything, run the demo host on the sample lobby with a
#                few actions and write build/demo/panel.png
#   make screenshot  draw docs/screenshot.png the same way
#   make setup   install packages and build third-party libraries only

ARCHS := i686 x86_64
CACHE := $(or $(GAMELIST_CACHE),$(or $(XDG_CACHE_HOME),$(HOME)/.cache)/gamelist)
JOBS  := $(shell nproc)
# Several checkouts or sessions can build side by side: make test BUILD=build/mine
BUILD ?= build

.PHONY: all setup build test bench fuzz demo demo-picture screenshot clean $(ARCHS:%=build-%)

all: build

setup:
	@scripts/setup

build: setup $(ARCHS:%=build-%)

# Configures once; later builds only recompile what changed.
$(ARCHS:%=build-%): build-%: setup
	@test -f $(BUILD)/$*/CMakeCache.txt || cmake -S . -B $(BUILD)/$* -G "Unix Makefiles" \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-$*.cmake \
	    -DGAMELIST_DEPS_FILE=$(CACHE)/$*-w64-mingw32/deps.cmake >/dev/null
	@cmake --build $(BUILD)/$* -j $(JOBS) -- --no-print-directory

test: build
	@status=0; for arch in $(ARCHS); do \
	  echo "== tests, $$arch"; \
	  scripts/winrun --session ctest --test-dir $(BUILD)/$$arch --output-on-failure -j $(JOBS) || status=1; \
	done; exit $$status

# Benchmarks run on the 32-bit build, the architecture of the lobby hosts.
bench: build-i686
	@scripts/winrun --session sh -c 'status=0; for b in $(BUILD)/i686/bench/*/*.exe; do \
	  [ -f "$$b" ] || continue; echo "== $$(basename $$b)"; scripts/winrun "$$b" || status=1; done; exit $$status'

# Mutated files of every format the panel reads, on the 32-bit build; what
# crashes or hangs a reader lands in $(BUILD)/fuzz-findings.
FUZZ_COUNT ?= 10000
FUZZ_SEED ?= 1
fuzz: build-i686
	@scripts/winrun $(BUILD)/i686/tools/fuzz/gamelist_fuzz.exe --count $(FUZZ_COUNT) --seed $(FUZZ_SEED) \
	    --lobby dist/win32/Lobby --out $(BUILD)/fuzz-findings

# The demo host on a fresh copy of the 32-bit sample lobby (a run writes the
# user's recently played games and the skin pack into its lobby): expand a
# category, load a sub-tree, start a game, ask for a game's help, and leave
# the menu open for the picture.
DEMO := $(BUILD)/demo
DEMO_ACTIONS := --do "click 休闲竞技" --do "click 麻将" --do "dblclick 星辰中国象棋" \
	--do "rclick 川味血战麻将" --do menu --do "rclick 星辰二人麻将"

demo: build
	@$(MAKE) --no-print-directory demo-picture PICTURE=$(DEMO)/panel.png
	@echo "The picture of the panel: $(DEMO)/panel.png"

# The README's picture: the same run.
screenshot: build-i686
	@$(MAKE) --no-print-directory demo-picture PICTURE=docs/screenshot.png

demo-picture:
	@rm -rf $(DEMO)/Lobby && mkdir -p $(DEMO) && cp -r dist/win32/Lobby $(DEMO)/Lobby
	@scripts/winrun $(DEMO)/Lobby/lobbyhost.exe $(DEMO_ACTIONS) --screenshot $(PICTURE)

clean:
	rm -rf $(BUILD) dist
