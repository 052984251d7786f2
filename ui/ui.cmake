# The page: ui/src (TypeScript, Preact) bundled by esbuild into <build>/src/shell/ui/js/app.js and
# ui/style.css, beside a copy of index.html and icon.png, so the program finds ui/ the same way in
# the build tree as in an installation. Needs Node and the npm packages (scripts/setup runs npm ci).
# Sets tolvik_ui_dir to the output folder and defines the target tolvik_ui.
find_program(TOLVIK_NODE NAMES node nodejs REQUIRED)
set(tolvik_ui_dir ${CMAKE_CURRENT_BINARY_DIR}/ui)
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/node_modules/esbuild)
  message(FATAL_ERROR "The page's npm packages are missing: run scripts/setup (or `npm ci` in ${PROJECT_SOURCE_DIR}).")
endif()
file(GLOB_RECURSE tolvik_ui_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/ui/src/*.ts ${PROJECT_SOURCE_DIR}/ui/src/*.tsx ${PROJECT_SOURCE_DIR}/ui/src/*.css)
add_custom_command(
  OUTPUT ${tolvik_ui_dir}/js/app.js ${tolvik_ui_dir}/style.css ${tolvik_ui_dir}/index.html ${tolvik_ui_dir}/icon.png
  COMMAND ${TOLVIK_NODE} ${PROJECT_SOURCE_DIR}/ui/build.mjs ${tolvik_ui_dir}
  DEPENDS ${tolvik_ui_sources} ${PROJECT_SOURCE_DIR}/ui/build.mjs ${PROJECT_SOURCE_DIR}/ui/index.html
          ${PROJECT_SOURCE_DIR}/ui/icon.png ${PROJECT_SOURCE_DIR}/package-lock.json
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Bundling the page (esbuild)" VERBATIM)
add_custom_target(tolvik_ui ALL DEPENDS ${tolvik_ui_dir}/js/app.js)
