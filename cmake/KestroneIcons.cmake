# The program icon in the hicolor theme: the SVG picture of the program (resource 128) as the
# scalable icon, and PNG renderings of it at the sizes desktops and menus ask for.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(KESTRONE_APP_ID com.norva.kestrone)
set(KESTRONE_ICON_SOURCE ${PROJECT_SOURCE_DIR}/Src/NetConfig/res/images/128.svg)
set(KESTRONE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KESTRONE_ICON_DIR ${PROJECT_BINARY_DIR}/icons)

set(icon_outputs)
foreach(size IN LISTS KESTRONE_ICON_SIZES)
  set(png ${KESTRONE_ICON_DIR}/${size}x${size}/${KESTRONE_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRONE_ICON_DIR}/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${KESTRONE_ICON_SOURCE}
    DEPENDS ${KESTRONE_ICON_SOURCE}
    COMMENT "Program icon ${size}x${size}"
    VERBATIM)
  list(APPEND icon_outputs ${png})
endforeach()
add_custom_target(kestrone_icons ALL DEPENDS ${icon_outputs})
