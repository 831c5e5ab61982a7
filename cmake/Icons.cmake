# SPDX-License-Identifier: GPL-3.0-or-later
# The program's icon at each size that desktops and the window use, rendered at build time from
# the one SVG by librsvg's command, so that no PNG is kept by hand and the running program needs
# no SVG renderer. Sets ZUMBRELO_ICON_SIZES and ZUMBRELO_ICON_DIR (icons/<size>.png beneath it)
# and the target zumbrelo_icons that makes them.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ZUMBRELO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZUMBRELO_ICON_SVG ${PROJECT_SOURCE_DIR}/data/${ZUMBRELO_APP_ID}.svg)
set(ZUMBRELO_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(icon_files "")
foreach(size IN LISTS ZUMBRELO_ICON_SIZES)
  set(png ${ZUMBRELO_ICON_DIR}/${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUMBRELO_ICON_DIR}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --format=png
      --output=${png} ${ZUMBRELO_ICON_SVG}
    DEPENDS ${ZUMBRELO_ICON_SVG} VERBATIM)
  list(APPEND icon_files ${png})
endforeach()
add_custom_target(zumbrelo_icons ALL DEPENDS ${icon_files})
