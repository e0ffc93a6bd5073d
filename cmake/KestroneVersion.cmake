# The project's version as a generated header (KestroneVersion.h, kestrone::kVersion), so
# every program's --version, the man pages and the package carry the one number that
# project() gives.

# The address for bug reports, which --help names and the Debian packages' maintainer has.
set(KESTRONE_BUG_ADDRESS "kestrone@norva.example")
configure_file(${CMAKE_CURRENT_LIST_DIR}/KestroneVersion.h.in ${PROJECT_BINARY_DIR}/generated/KestroneVersion.h @ONLY)
add_library(kestrone_version INTERFACE)
target_include_directories(kestrone_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# The day this version was released, carried by the AppStream metainfo and the Debian changelog.
set(KESTRONE_RELEASE_DATE 2026-12-18)
