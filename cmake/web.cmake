# The web build (emscripten): the same targets the native build finds on the system, made from
# the libraries scripts/web-deps.sh compiled into RAILSITE_WEB_DEPS. Two forms:
#  - RAILSITE_FRONTEND=ON: the game for the browser (WebGL 2), content and font packed, run by
#    the page in src/web/;
#  - RAILSITE_FRONTEND=OFF: the command line under node, reading the real files (sim, check,
#    the unit tests), run by ctest through node.
set(RAILSITE_WEB_DEPS "" CACHE PATH "Folder of the web build's libraries (scripts/web-deps.sh prints it)")
if(NOT IS_DIRECTORY "${RAILSITE_WEB_DEPS}/lib")
  message(FATAL_ERROR "RAILSITE_WEB_DEPS='${RAILSITE_WEB_DEPS}' holds no libraries: build them with scripts/web-deps.sh")
endif()
set(deps ${RAILSITE_WEB_DEPS})

# C++ exceptions carry content faults and scenario errors, so they are on everywhere.
# (Asyncify, the other way to a browser frame loop, cannot take these: binaryen 108's pass aborts
# on try/catch, so the window hands its frames to the browser's callback instead.)
set(RAILSITE_WEB_EXCEPTIONS wasm CACHE STRING "C++ exceptions: wasm (WebAssembly's own) or js (emscripten's, for older browsers)")
if(RAILSITE_WEB_EXCEPTIONS STREQUAL "js")
  set(web_exceptions -fexceptions)
else()
  set(web_exceptions -fwasm-exceptions)
endif()
add_compile_options(${web_exceptions})
# Clang 13 says a capture used only in a discarded `if constexpr` branch is unused, and that
# libc++ 13's only coroutine header is going away in later versions: neither is a fault here.
add_compile_options(-Wno-unused-lambda-capture -Wno-deprecated-experimental-coroutine)
add_link_options(${web_exceptions} -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=8MB)

function(railsite_web_library name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGV1}" INTERFACE_LINK_LIBRARIES "${ARGV2}")
endfunction()

railsite_web_library(SQLite::SQLite3 "${deps}/include" "${deps}/lib/libsqlite3.a")
railsite_web_library(nlohmann_json::nlohmann_json "${deps}/include" "")
railsite_web_library(glm::glm "${deps}/include" "")
railsite_web_library(PkgConfig::BULLET "${deps}/include/bullet"
  "${deps}/lib/libBulletDynamics.a;${deps}/lib/libBulletCollision.a;${deps}/lib/libLinearMath.a")
railsite_web_library(SDL2::SDL2 "${deps}/include/SDL2" "${deps}/lib/libSDL2.a")
railsite_web_library(GTest::gtest "${deps}/include" "${deps}/lib/libgtest.a")
railsite_web_library(GTest::gtest_main "${deps}/include" "${deps}/lib/libgtest_main.a")
railsite_web_library(GTest::gmock "${deps}/include" "${deps}/lib/libgmock.a")
# WebGL 2 needs no loader: emscripten's GLES3 header and library are the GL.
railsite_web_library(PkgConfig::EPOXY "" "")

# Dear ImGui from the same Debian source the native library is built from.
if(RAILSITE_FRONTEND)
  add_library(railsite_imgui STATIC ${deps}/imgui/imgui.cpp ${deps}/imgui/imgui_draw.cpp
    ${deps}/imgui/imgui_tables.cpp ${deps}/imgui/imgui_widgets.cpp)
  target_include_directories(railsite_imgui SYSTEM PUBLIC ${deps}/imgui ${deps}/include/stb)
  add_library(PkgConfig::IMGUI ALIAS railsite_imgui)
endif()

if(RAILSITE_FRONTEND)
  # The page (src/web/index.html) loads railsite.js, which loads railsite.wasm and
  # railsite.data (the content and the font, at the paths the game looks for them).
  set(web_page ${CMAKE_SOURCE_DIR}/src/web)
  set(RAILSITE_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  set(RAILSITE_WEB_LINK_OPTIONS
    -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1 -lidbfs.js
    # SDL's audio calls these JS helpers, which emscripten leaves out unless asked.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_page}/library_funcs.json
    -sEXPORTED_RUNTIME_METHODS=[\"FS\"]
    "SHELL:--pre-js ${web_page}/save_folder.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${RAILSITE_WEB_FONT}@${RAILSITE_WEB_FONT}")
else()
  # Under node the program sees the real file system, and its exit status is the process's.
  set(RAILSITE_WEB_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endif()
add_link_options(${RAILSITE_WEB_LINK_OPTIONS})
