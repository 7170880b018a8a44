# Build, demonstrate and test kronel without devtools. Everything installs
# into a private library (.Rlib) so that work trees do not disturb each other.
R ?= R
RSCRIPT ?= Rscript
PKG := $(shell sed -n 's/^Package: //p' DESCRIPTION)
VERSION := $(shell sed -n 's/^Version: //p' DESCRIPTION)
TARBALL := $(PKG)_$(VERSION).tar.gz
LIB := $(CURDIR)/.Rlib
BUILD := $(CURDIR)/.build
# Warnings are defects: the package builds with -Wall -Wextra -Werror here.
WARN_MAKEVARS := $(CURDIR)/tools/Makevars.warnings
# Everything the tarball is made of; a change to any of it rebuilds.
SOURCES := DESCRIPTION NAMESPACE LICENSE .Rbuildignore \
  $(filter-out %.o %.so %.dll,$(shell find R src man vignettes -type f))

.PHONY: all deps bench-deps install demo test test-newest bench bench-quick check document register sync-check clean

all: test

# The dependency check runs again only when what it reads changes.
deps: $(BUILD)/deps.ok
$(BUILD)/deps.ok: DESCRIPTION tools/install-deps.R
	$(RSCRIPT) tools/install-deps.R
	mkdir -p $(BUILD)
	touch $@

# What the benchmark needs (bench times it) and compares with, beyond what
# the tests need; the benchmark itself installs nothing. A peer that cannot
# be installed is left out of the run, so it does not stop it.
BENCH_PEERS := fasttime fastymd
bench-deps:
	$(RSCRIPT) tools/install-deps.R bench
	$(RSCRIPT) tools/install-deps.R $(BENCH_PEERS) || \
	  echo "bench-deps: not every one of $(BENCH_PEERS) installed; the benchmark leaves out what is missing"

register:
	$(RSCRIPT) tools/install-deps.R decor
	$(RSCRIPT) -e 'cpp11::cpp_register()'

# Documentation is generated from the installed package, so nothing is
# compiled inside the work tree; reinstall afterwards to pick up NAMESPACE.
document: install
	$(RSCRIPT) tools/install-deps.R roxygen2
	R_LIBS=$(LIB) $(RSCRIPT) -e 'roxygen2::roxygenise(load_code = roxygen2::load_installed)'

# Fails when man/, NAMESPACE or the registration differ from what
# `make document` and `make register` write (tools/sync-check.sh names the
# files); it leaves their output in the work tree.
sync-check: install
	MAKE="$(MAKE)" RSCRIPT="$(RSCRIPT)" tools/sync-check.sh

# The package is installed from its tarball, which holds the built
# vignettes (an install from the source tree has none); the tarball is the
# one `make check` checks. The installed DESCRIPTION stands for the install.
$(TARBALL): $(BUILD)/deps.ok $(SOURCES)
	R_MAKEVARS_USER=$(WARN_MAKEVARS) $(R) CMD build .
	rm -f src/*.o src/*.so

$(LIB)/$(PKG)/DESCRIPTION: $(TARBALL)
	mkdir -p $(LIB)
	R_MAKEVARS_USER=$(WARN_MAKEVARS) $(R) CMD INSTALL --no-multiarch --library=$(LIB) $(TARBALL)
	touch $@

install: $(LIB)/$(PKG)/DESCRIPTION

# The tour is echoed like an R session: each line, then what it prints.
demo: install
	R_LIBS=$(LIB) $(RSCRIPT) -e 'source("tools/demo.R", echo = TRUE, keep.source = TRUE, max.deparse.length = Inf)'

test: install
	R_LIBS=$(LIB) $(RSCRIPT) tools/run-tests.R

# The suite at the other end of what DESCRIPTION accepts: the newest CRAN
# version of every package it names, and of everything they need, built
# into a library of their own (NEWEST_LIB; R's base and recommended
# packages stay R's), with the package installed from the same tarball.
# Debian's site library is hidden from these steps, so nothing older is
# seen. NEWEST_INSTALL=no tests against a NEWEST_LIB as it is.
NEWEST := $(BUILD)/newest
NEWEST_LIB ?= $(NEWEST)/lib
NEWEST_INSTALL ?= yes
NEWEST_ENV := R_LIBS_SITE=$(NEWEST)/no-site-library
test-newest: $(TARBALL)
	$(if $(filter yes,$(NEWEST_INSTALL)),$(NEWEST_ENV) R_LIBS=$(NEWEST_LIB) \
	  $(RSCRIPT) tools/install-deps.R --newest=$(NEWEST_LIB))
	rm -rf $(NEWEST)/kronel
	mkdir -p $(NEWEST)/kronel
	$(NEWEST_ENV) R_LIBS=$(NEWEST_LIB) R_MAKEVARS_USER=$(WARN_MAKEVARS) \
	  $(R) CMD INSTALL --no-multiarch --library=$(NEWEST)/kronel $(TARBALL)
	$(NEWEST_ENV) R_LIBS=$(NEWEST)/kronel:$(NEWEST_LIB) $(RSCRIPT) tools/install-deps.R --versions
	$(NEWEST_ENV) R_LIBS=$(NEWEST)/kronel:$(NEWEST_LIB) $(RSCRIPT) tools/run-tests.R

# Every benchmark section (bench/run.R), one R process each, with one set
# of options in BENCH_ARGS (`Rscript bench/run.R --help`); each rewrites its
# own sections of bench/RESULTS.md. bench-quick runs them all at small
# sizes into a temporary directory: a check that they still run, which
# leaves the recorded figures alone.
bench: install bench-deps
	R_LIBS=$(LIB) $(RSCRIPT) bench/run.R $(BENCH_ARGS)

bench-quick: install bench-deps
	R_LIBS=$(LIB) $(RSCRIPT) bench/run.R --quick $(BENCH_ARGS)

# No LaTeX on these machines, hence --no-manual; CHECK_ARGS adds options
# (.ci/run passes --no-tests, having run the suite already).
check: $(TARBALL)
	_R_CHECK_FORCE_SUGGESTS_=false $(R) CMD check --as-cran --no-manual $(CHECK_ARGS) $(TARBALL)

clean:
	rm -rf $(LIB) $(BUILD) $(PKG).Rcheck $(PKG)_*.tar.gz src/*.o src/*.so

# ---- Reliability: exhaustive scalar checks, sanitizers, valgrind, gctorture.
# See the README's development section.
.PHONY: exhaustive sanitize sanitize-probe valgrind valgrind-core gctorture gctorture-probe
CORE_SOURCES := $(wildcard src/numeric.h src/date_core.* src/spanel.* src/interval.*)

# Runs again only when the scalar core or the checks change.
exhaustive: $(BUILD)/exhaustive.ok
$(BUILD)/exhaustive.ok: tools/exhaustive.cpp $(CORE_SOURCES)
	mkdir -p $(BUILD)
	$(CXX) -std=gnu++14 -O2 -Wall -Wextra -Werror tools/exhaustive.cpp -o $(BUILD)/exhaustive
	$(BUILD)/exhaustive
	touch $@
test: exhaustive

sanitize: deps
	tools/sanitize.sh

sanitize-probe: deps
	tools/sanitize.sh --probe

valgrind: install
	tools/valgrind.sh

# The test files that call the routines directly, without the R-level layer:
# tests/testthat/test-routines-*.R.
VALGRIND_CORE := ^routines-
valgrind-core: install
	tools/valgrind.sh --filter '$(VALGRIND_CORE)'

gctorture: install
	R_LIBS=$(LIB) $(RSCRIPT) tools/gctorture.R

gctorture-probe: deps
	tools/gctorture-probe.sh
