# Runs the release-key rules of cmake/ReleaseKeys.cmake for one check URL and prints the keys.
# Usage: cmake -DSOURCE=<repository> -DURL=<check URL> [-DQUARROW_RELEASE_KEYS=...]
#              [-DQUARROW_ALLOW_UNSIGNED_SERVER=ON] -P release_keys_probe.cmake
cmake_minimum_required(VERSION 3.20)
set(PROJECT_SOURCE_DIR ${SOURCE})
include(${SOURCE}/cmake/ReleaseKeys.cmake)
quarrow_release_keys("${URL}" keys)
message(NOTICE "keys: ${keys}")
