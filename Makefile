# Build, demonstrate and test kronel without devtools. Everything installs
# into a private library (.Rlib) so that work trees do not disturb each other.
R ?= R
RSCRIPT ?= Rscript
PKG := $(shell sed -n 's/^Package: //p' DESCRIPTION)
VERSION := $(shell sed -n 's/^Version: //p' DESCRIPTION)
TARBALL := $(PKG)_$(VERSION).tar.gz
LIB := $(CURDIR)/.Rlib
# Warnings are defects: the package builds with -Wall -Wextra -Werror here.
WARN_MAKEVARS := $(CURDIR)/tools/Makevars.warnings
export CPP11_INCLUDE = $(shell $(RSCRIPT) -e 'cat(system.file("include", package = "cpp11"))')

.PHONY: all deps install demo test bench check document register clean

all: test

deps:
	$(RSCRIPT) tools/install-deps.R

register:
	$(RSCRIPT) -e 'cpp11::cpp_register()'

# Documentation is generated from the installed package, so nothing is
# compiled inside the work tree; reinstall afterwards to pick up NAMESPACE.
document: install
	$(RSCRIPT) tools/install-deps.R roxygen2
	R_LIBS=$(LIB) $(RSCRIPT) -e 'roxygen2::roxygenise(load_code = roxygen2::load_installed)'

install: deps
	mkdir -p $(LIB)
	R_MAKEVARS_USER=$(WARN_MAKEVARS) $(R) CMD INSTALL --preclean --no-multiarch --library=$(LIB) .

demo: install
	R_LIBS=$(LIB) $(RSCRIPT) tools/demo.R

test: install
	R_LIBS=$(LIB) $(RSCRIPT) tools/run-tests.R

# Times kronel against its peers and floors; rewrites bench/RESULTS.md.
bench: install
	R_LIBS=$(LIB) $(RSCRIPT) bench/bench.R $(BENCH_ARGS)

$(TARBALL): deps
	$(R) CMD build .

check: $(TARBALL)
	_R_CHECK_FORCE_SUGGESTS_=false $(R) CMD check --as-cran --no-manual $(TARBALL)

clean:
	rm -rf $(LIB) $(PKG).Rcheck $(PKG)_*.tar.gz src/*.o src/*.so
