# The configure-time rules for release keys, each case in a cmake process of its own: a loopback
# build trusts the test keys and says so, another server needs keys (or the explicit opt-out,
# which warns), and never takes a test key.
# Usage: cmake -DSOURCE=<repository> -P release_keys_test.cmake
cmake_minimum_required(VERSION 3.20)
set(probe ${CMAKE_CURRENT_LIST_DIR}/release_keys_probe.cmake)
# The test keys as they appear in patterns ("+" escaped).
set(test_key_1 "RWQjiLlJRlBQKDuys[+]67[+]/i2prR554Pqekv7ZpPBr[+]xVF8jbYaXhIZFa")
set(test_key_2 "RWTR8IdGLO5cR0j2k73ZlJkYlXp7FoXN9iCVPqjOkP5[+][+]OBrotSYEZsp")
set(own_key RWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA)
set(failures 0)

# case(<name> <url> <keys> <allow unsigned> <expected exit status> <expected output regex>)
function(case name url keys allow status pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DURL=${url} "-DQUARROW_RELEASE_KEYS=${keys}"
                          -DQUARROW_ALLOW_UNSIGNED_SERVER=${allow} -P ${probe}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  set(expected_success FALSE)
  set(succeeded FALSE)
  if(status EQUAL 0)
    set(expected_success TRUE)
  endif()
  if(result EQUAL 0)
    set(succeeded TRUE)
  endif()
  if(expected_success STREQUAL succeeded AND flat MATCHES "${pattern}")
    message(STATUS "ok: ${name}")
  else()
    message(STATUS "FAILED: ${name}: exit ${result}, output: ${flat}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

case("loopback default: the test keys, one line" "http://127.0.0.1:28080/api/check_update.php?" "" OFF 0
     "QUARROW_UPDATE_URL is the loopback test server .*keys: ${test_key_1};${test_key_2}")
case("localhost with a key of its own" "http://localhost:8080/api/check_update.php?" "${own_key}" OFF 0
     "keys: ${own_key} ?$")
case("another server without keys fails" "https://updates.example.com/api/check_update.php?" "" OFF 1
     "needs QUARROW_RELEASE_KEYS")
case("a host that only starts like loopback" "http://127.0.0.1.example.com/api/check_update.php?" "" OFF 1
     "needs QUARROW_RELEASE_KEYS")
case("the explicit opt-out warns" "https://updates.example.com/api/check_update.php?" "" ON 0
     "QUARROW_ALLOW_UNSIGNED_SERVER: this client takes unsigned answers.*keys: ?$")
case("a .pub file and a key line" "https://updates.example.com/api/check_update.php?"
     "${CMAKE_CURRENT_LIST_DIR}/../keys/test-release-key-1.pub" OFF 1 "names a test key")
case("the publisher's two keys" "https://updates.example.com/api/check_update.php?" "${own_key};${own_key}" OFF 0
     "keys: ${own_key};${own_key} ?$")
case("not a key" "https://updates.example.com/api/check_update.php?" "RWQshort" OFF 1
     "'RWQshort' is not a minisign public key")

if(failures)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
