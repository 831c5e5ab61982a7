# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening for the optimised builds (Release, RelWithDebInfo, MinSizeRel) and so for
# the package: fortified libc calls, stack protector, stack-clash and control-flow protection,
# PIE, and read-only relocations bound at start. Where dpkg-buildflags is at hand, its spelling of
# a flag wins (the distribution may raise the fortify level); flags it lacks are added here.
# The sanitizer and fuzz builds stay unhardened: their runtimes do the checking, and fortified
# calls hide overflows from AddressSanitizer.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(ZUMBRELO_HARDEN "Build the optimised configurations with Debian's hardening flags" ON)

set(ZUMBRELO_HARDENING_COMPILE "")
set(ZUMBRELO_HARDENING_LINK "")

if(ZUMBRELO_HARDEN AND NOT ZUMBRELO_SANITIZE AND NOT ZUMBRELO_FUZZ)
  # What every hardened build gets; the first word of each names its kind for the dpkg match.
  set(wanted_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection
    -fcf-protection)
  set(wanted_link -Wl,-z,relro -Wl,-z,now)

  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  set(dpkg_flags "")
  if(DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
          ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
      if(rc EQUAL 0)
        separate_arguments(out UNIX_COMMAND "${out}")
        list(APPEND dpkg_flags ${out})
      endif()
    endforeach()
  endif()

  # The flag of the same kind (the text before "=" or the protector level) from dpkg-buildflags.
  function(zumbrelo_follow_dpkg flag out)
    string(REGEX REPLACE "^(-D_FORTIFY_SOURCE|-fstack-protector|-fcf-protection).*$" "\\1" kind
      "${flag}")
    foreach(candidate IN LISTS dpkg_flags)
      if(candidate STREQUAL flag OR (NOT kind STREQUAL flag AND candidate MATCHES "^${kind}"))
        set(${out} "${candidate}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    set(${out} "${flag}" PARENT_SCOPE)
  endfunction()

  foreach(flag IN LISTS wanted_compile)
    zumbrelo_follow_dpkg("${flag}" chosen)
    if(chosen MATCHES "^-D_FORTIFY_SOURCE")
      # Some compilers define it already; redefining it would warn, and warnings fail the build.
      list(APPEND ZUMBRELO_HARDENING_COMPILE -U_FORTIFY_SOURCE "${chosen}")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "ZUMBRELO_HAS${chosen}" has)
    check_cxx_compiler_flag("${chosen}" ${has})
    if(${has})
      list(APPEND ZUMBRELO_HARDENING_COMPILE "${chosen}")
    elseif(NOT chosen STREQUAL "-fcf-protection")
      # Control-flow protection exists on x86 only; everything else is a must.
      message(FATAL_ERROR "The compiler does not take the hardening flag ${chosen}")
    endif()
  endforeach()
  foreach(flag IN LISTS wanted_link)
    zumbrelo_follow_dpkg("${flag}" chosen)
    string(MAKE_C_IDENTIFIER "ZUMBRELO_HAS${chosen}" has)
    check_linker_flag(CXX "${chosen}" ${has})
    if(NOT ${has})
      message(FATAL_ERROR "The linker does not take the hardening flag ${chosen}")
    endif()
    list(APPEND ZUMBRELO_HARDENING_LINK "${chosen}")
  endforeach()

  # Without CMP0083's PIE check CMake never passes -pie when linking.
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  target_compile_options(zumbrelo_options INTERFACE
    "$<${optimised}:${ZUMBRELO_HARDENING_COMPILE}>")
  target_link_options(zumbrelo_options INTERFACE "$<${optimised}:${ZUMBRELO_HARDENING_LINK}>")
  message(STATUS "Hardening of optimised builds: ${ZUMBRELO_HARDENING_COMPILE} "
    "${ZUMBRELO_HARDENING_LINK}")
endif()
