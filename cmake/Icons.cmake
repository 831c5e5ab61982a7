# SPDX-License-Identifier: GPL-3.0-or-later
# The program's icon at each size that desktops and the window use, rendered at build time from
# the one SVG by librsvg's command, so that no PNG is kept by hand and the running program needs
# no SVG renderer; the window icon's sizes also as pixels in a C++ source for the program, so that
# it decodes no picture at its start. Sets ZUMBRELO_ICON_SIZES, ZUMBRELO_ICON_DIR
# (icons/<size>.png beneath it) and ZUMBRELO_ICON_PIXELS (the source), and the target
# zumbrelo_icons that makes them.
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
add_executable(icon_pixels ${PROJECT_SOURCE_DIR}/tools/icon_pixels.cpp)
target_link_libraries(icon_pixels PRIVATE Qt6::Gui zumbrelo_options)
set(ZUMBRELO_ICON_PIXELS ${ZUMBRELO_ICON_DIR}/BuiltInIcon.cpp)
set(pixel_args "")
set(pixel_pngs "")
# The sizes of kWindowIconSizes (ui/desktop/AppIcon.h), in its order.
foreach(size 16 24 32 48)
  list(APPEND pixel_args ${size}=${ZUMBRELO_ICON_DIR}/${size}.png)
  list(APPEND pixel_pngs ${ZUMBRELO_ICON_DIR}/${size}.png)
endforeach()
add_custom_command(OUTPUT ${ZUMBRELO_ICON_PIXELS}
  COMMAND icon_pixels ${ZUMBRELO_ICON_PIXELS} ${pixel_args}
  DEPENDS icon_pixels ${pixel_pngs} VERBATIM)
add_custom_target(zumbrelo_icons ALL DEPENDS ${icon_files} ${ZUMBRELO_ICON_PIXELS})
