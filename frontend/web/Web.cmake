# The web build's libraries: SDL2 and Bullet built by scripts/web into CARFACTORY_WEB_DEPS, Dear
# ImGui compiled here from the sources it copied there, and the header-only libraries beside
# them. They take the names the desktop build's packages give, so the modules link the same.
set(CARFACTORY_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps" CACHE PATH
    "prefix of the web dependencies (scripts/web builds it)")
set(deps "${CARFACTORY_WEB_DEPS}")
if(NOT EXISTS "${deps}/lib/libSDL2.a")
  message(FATAL_ERROR "no web dependencies in ${deps}: build with scripts/web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${deps}")

function(carfactory_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${ARGN})
endfunction()
carfactory_web_headers(nlohmann_json::nlohmann_json "${deps}/include")
carfactory_web_headers(CLI11::CLI11 "${deps}/include")
carfactory_web_headers(glm::glm "${deps}/include")
carfactory_web_headers(PkgConfig::STB "${deps}/include/stb")
# No threads on the page: the writer and the ad SDK's worker run as steps of the frame.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)

add_library(PkgConfig::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(PkgConfig::SDL2 PROPERTIES IMPORTED_LOCATION "${deps}/lib/libSDL2.a")
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE "${deps}/include/SDL2")

set(BULLET_INCLUDE_DIRS "${deps}/include/bullet" CACHE INTERNAL "")
set(BULLET_LIBRARIES "${deps}/lib/libBulletDynamics.a;${deps}/lib/libBulletCollision.a;${deps}/lib/libLinearMath.a"
    CACHE INTERNAL "")
set(BULLET_FOUND TRUE CACHE INTERNAL "")

set(imgui "${deps}/imgui")
add_library(carfactory_imgui STATIC
  ${imgui}/imgui.cpp ${imgui}/imgui_draw.cpp ${imgui}/imgui_tables.cpp ${imgui}/imgui_widgets.cpp
  ${imgui}/backends/imgui_impl_opengl3.cpp)
target_include_directories(carfactory_imgui SYSTEM PUBLIC ${imgui})
target_compile_definitions(carfactory_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_compile_options(carfactory_imgui PRIVATE -w)
add_library(PkgConfig::IMGUI ALIAS carfactory_imgui)

# <coroutine> where the C++ library has it only as <experimental/coroutine>.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/include)

# C++ exceptions are caught where the game catches them (option parsing, content errors), with
# the WebAssembly exceptions the browser runs at no cost until one is thrown.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# The game's page: WebGL 2, memory that grows, the data folder kept in IndexedDB by the page
# (IDBFS), the UI's font packed beside the .wasm, and the page's own loader (index.html) in
# charge of the download, the arguments and the start.
set(CARFACTORY_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# The sound library calls dynCall, which the runtime leaves out unless asked (runtime-functions.json).
function(carfactory_web_page target)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,dynCall,ccall
    -sEXIT_RUNTIME=0 -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_FUNCTION_LIST_DIR}/runtime-functions.json
    --preload-file ${CARFACTORY_WEB_FONT}@${CARFACTORY_WEB_FONT})
endfunction()
